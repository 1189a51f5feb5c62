#include "Theme/BorderlessButton.h"

#include "Theme/FocusRing.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal borderlessButtonHorizontalPadding = 3;
constexpr qreal borderlessButtonVerticalPadding = 2;
constexpr qreal borderlessButtonSymbolSpacing = 4;
} // namespace

BorderlessButton::BorderlessButton(const QString& text, std::optional<QString> symbol, qreal fontSize,
                                   QWidget* parent)
    : QAbstractButton(parent)
    , m_symbol(std::move(symbol))
    , m_fontSize(fontSize)
{
    setText(text);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont BorderlessButton::labelFont() const
{
    QFont font = KMTheme::systemFont(m_fontSize, QFont::Normal);
    font.setStretch(m_stretch);
    return font;
}

void BorderlessButton::setFontStretch(int stretch)
{
    m_stretch = stretch;
    updateGeometry();
    update();
}

QSize BorderlessButton::sizeHint() const
{
    const QFontMetricsF metrics(labelFont());
    qreal width = borderlessButtonHorizontalPadding * 2;
    if (m_symbol) {
        width += m_fontSize;
    }
    if (!text().isEmpty()) {
        width += metrics.horizontalAdvance(text()) + (m_symbol ? borderlessButtonSymbolSpacing : 0);
    }
    return QSize(int(std::ceil(width)), heightFor(m_fontSize));
}

int BorderlessButton::heightFor(qreal fontSize)
{
    const QFontMetricsF metrics(KMTheme::systemFont(fontSize, QFont::Normal));
    return int(std::ceil(borderlessButtonVerticalPadding * 2 + qMax(metrics.height(), fontSize)));
}

void BorderlessButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const bool lit = (underMouse() || hasFocus()) && isEnabled();
    QColor color = (lit ? KMTheme::textPrimary : KMTheme::textMuted).resolved(this);
    if (!isEnabled()) {
        color.setAlphaF(0.45f);
    } else if (isDown()) {
        color.setAlphaF(0.7f);
    }
    qreal x = borderlessButtonHorizontalPadding;
    if (m_symbol) {
        const QRectF box(x, (height() - m_fontSize) / 2, m_fontSize, m_fontSize);
        KMSymbols::paint(painter, *m_symbol, box, color);
        x += m_fontSize + borderlessButtonSymbolSpacing;
    }
    if (!text().isEmpty()) {
        painter.setFont(labelFont());
        painter.setPen(color);
        painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    }
    if (hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()), 4, KMTheme::focusRing.resolved(this));
    }
}
