#include "Dashboard/StatusOrb.h"

#include "Theme/EmberGlow.h"
#include "Theme/KMMotion.h"
#include "Theme/KMSymbols.h"

#include <QPainter>
#include <QVariantAnimation>

namespace {
constexpr qreal statusOrbSymbolSize = 22;
constexpr int swapMs = 220;
} // namespace

StatusOrb::StatusOrb(QWidget* parent)
    : QWidget(parent)
    , m_tint(tintFor(false, false))
    , m_symbol(symbolFor(false, false))
    , m_swap(new QVariantAnimation(this))
{
    setFixedSize(diameter, diameter);
    m_swap->setStartValue(0.0);
    m_swap->setEndValue(1.0);
    m_swap->setDuration(swapMs);
    m_swap->setEasingCurve(QEasingCurve::OutCubic);
    connect(m_swap, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    emberGlow(this, false);
}

KMAdaptiveColor StatusOrb::tintFor(bool recording, bool transcribing)
{
    if (recording) {
        return KMTheme::stateRecording;
    }
    return transcribing ? KMTheme::stateForging : KMTheme::stateIdle;
}

QString StatusOrb::symbolFor(bool recording, bool transcribing)
{
    if (recording) {
        return QStringLiteral("mic.fill");
    }
    return transcribing ? QStringLiteral("hammer.fill") : QStringLiteral("mic");
}

void StatusOrb::setState(bool recording, bool transcribing)
{
    m_tint = tintFor(recording, transcribing);
    const QString symbol = symbolFor(recording, transcribing);
    if (symbol != m_symbol) {
        m_previousSymbol = m_symbol;
        m_symbol = symbol;
        m_swap->stop();
        KMMotion::run(m_swap);
    }
    emberGlow(this, recording);
    update();
}

QColor StatusOrb::tint() const
{
    return m_tint.resolved(this);
}

bool StatusOrb::glows() const
{
    return EmberGlow::of(const_cast<StatusOrb*>(this))->isActive();
}

void StatusOrb::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor color = tint();
    QColor fill = color;
    fill.setAlphaF(0.16f);
    QColor edge = color;
    edge.setAlphaF(0.4f);
    const QRectF disc(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawEllipse(disc);
    painter.setPen(QPen(edge, 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));

    // The new symbol grows in from a little smaller while the old one shrinks away.
    const qreal progress =
        m_swap->state() == QAbstractAnimation::Running ? m_swap->currentValue().toReal() : 1;
    const auto drawSymbol = [&](const QString& symbol, qreal opacity, qreal scale) {
        const qreal size = statusOrbSymbolSize * scale;
        painter.setOpacity(opacity);
        KMSymbols::paint(painter, symbol,
                         QRectF(disc.center() - QPointF(size / 2, size / 2), QSizeF(size, size)), color);
    };
    if (progress < 1 && !m_previousSymbol.isEmpty()) {
        drawSymbol(m_previousSymbol, 1 - progress, 1 - 0.4 * progress);
    }
    drawSymbol(m_symbol, progress, 0.6 + 0.4 * progress);
}
