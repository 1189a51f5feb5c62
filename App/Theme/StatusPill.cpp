#include "Theme/StatusPill.h"

#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal statusPillSpacing = 5;
constexpr qreal statusPillHorizontalPadding = 9;
constexpr qreal statusPillVerticalPadding = 4;
constexpr qreal statusPillDotSize = 6;
constexpr qreal statusPillSymbolSize = 9;

QFont statusPillTextFont()
{
    return KMTheme::systemFont(11, QFont::Medium);
}

} // namespace

StatusPill::StatusPill(QString text, KMAdaptiveColor tint, std::optional<QString> systemImage,
                       QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_tint(tint)
    , m_systemImage(std::move(systemImage))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KMAccessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(m_text);
}

void StatusPill::setText(const QString& text)
{
    if (text != m_text) {
        m_text = text;
        setAccessibleName(text);
        updateGeometry();
        update();
    }
}

qreal StatusPill::leadingWidth() const
{
    return m_systemImage ? statusPillSymbolSize : statusPillDotSize;
}

QSize StatusPill::sizeHint() const
{
    const QFontMetricsF metrics(statusPillTextFont());
    const qreal width = statusPillHorizontalPadding * 2 + leadingWidth() + statusPillSpacing +
                        metrics.horizontalAdvance(m_text);
    const qreal height = statusPillVerticalPadding * 2 + qMax(metrics.height(), statusPillSymbolSize);
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void StatusPill::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = bounds.height() / 2;

    const QColor tint = m_tint.resolved(this);
    QColor fill = tint;
    fill.setAlphaF(tint.alphaF() * 0.12f);
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, fill);
    QColor stroke = tint;
    stroke.setAlphaF(tint.alphaF() * 0.25f);
    painter.setPen(QPen(stroke, 1));
    painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);

    const qreal centreY = bounds.center().y();
    qreal x = statusPillHorizontalPadding;
    if (m_systemImage) {
        KMSymbols::paint(
            painter, *m_systemImage,
            QRectF(x, centreY - statusPillSymbolSize / 2, statusPillSymbolSize, statusPillSymbolSize), tint);
    } else {
        painter.setPen(Qt::NoPen);
        painter.setBrush(tint);
        painter.drawEllipse(QRectF(x, centreY - statusPillDotSize / 2, statusPillDotSize, statusPillDotSize));
    }
    x += leadingWidth() + statusPillSpacing;
    painter.setFont(statusPillTextFont());
    painter.setPen(tint);
    painter.drawText(QRectF(x, 0, bounds.width() - x, bounds.height()), Qt::AlignLeft | Qt::AlignVCenter,
                     m_text);
}
