#include "Theme/ProminentButton.h"

#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
// The design's height; it grows with the text when the desktop's font is larger than the design's.
constexpr qreal designHeight = 30;
constexpr qreal prominentButtonCornerRadius = 7;
constexpr qreal symbolSize = 13;
constexpr qreal symbolSpacing = 6;

QFont titleFont()
{
    return KMTheme::systemFont(13, QFont::Medium);
}

// A button without a symbol centres its title alone.
qreal symbolRoom(const QString& symbol)
{
    return symbol.isEmpty() ? 0 : symbolSize + symbolSpacing;
}
} // namespace

ProminentButton::ProminentButton(QWidget* parent)
    : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void ProminentButton::setTint(const QColor& tint)
{
    m_tint = tint;
    update();
}

void ProminentButton::setSymbol(const QString& symbol)
{
    m_symbol = symbol;
    update();
}

int ProminentButton::controlHeight()
{
    return qRound(designHeight * KMTheme::textScale());
}

QSize ProminentButton::sizeHint() const
{
    const qreal width =
        horizontalPadding * 2 + symbolRoom(m_symbol) + QFontMetricsF(titleFont()).horizontalAdvance(text());
    return QSize(int(std::ceil(width)), controlHeight());
}

QSize ProminentButton::minimumSizeHint() const
{
    return sizeHint();
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) {
        painter.setOpacity(0.45);
    }
    QColor fill = m_tint;
    if (isDown()) {
        fill = fill.darker(115);
    } else if (underMouse() && isEnabled()) {
        fill = fill.lighter(110);
    }
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), prominentButtonCornerRadius, prominentButtonCornerRadius);
    painter.fillPath(shape, fill);

    const QFont font = titleFont();
    const qreal contentWidth = symbolRoom(m_symbol) + QFontMetricsF(font).horizontalAdvance(text());
    qreal x = (width() - contentWidth) / 2;
    KMSymbols::paint(painter, m_symbol, QRectF(x, (height() - symbolSize) / 2, symbolSize, symbolSize),
                     Qt::white);
    x += symbolRoom(m_symbol);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // Only where the owner lets the button take the keyboard focus (the first-run guide) does it show it.
    if (hasFocus()) {
        painter.setPen(QPen(QColor(255, 255, 255, 220), 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5),
                                prominentButtonCornerRadius - 2, prominentButtonCornerRadius - 2);
    }
}
