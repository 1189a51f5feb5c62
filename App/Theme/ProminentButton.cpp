#include "Theme/ProminentButton.h"

#include "Theme/FocusRing.h"
#include "Theme/KMSymbols.h"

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
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QColor ProminentButton::tint() const
{
    return m_tint.resolved(this);
}

void ProminentButton::setTint(const KMAdaptiveColor& tint)
{
    m_tint = tint;
    update();
}

QColor ProminentButton::ink() const
{
    return KMTheme::inkOn(m_tint.resolved(this));
}

// Under the pointer and pressed the fill moves away from the title's colour (darker under a white title,
// lighter under a dark one), so the title never reads worse than at rest.
QColor ProminentButton::fill() const
{
    const QColor tint = m_tint.resolved(this);
    const int shift = isDown() ? 120 : (underMouse() && isEnabled() ? 108 : 100);
    return ink() == QColor(Qt::white) ? tint.darker(shift) : tint.lighter(shift);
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
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), prominentButtonCornerRadius, prominentButtonCornerRadius);
    painter.fillPath(shape, fill());
    const QColor label = ink();

    const QFont font = titleFont();
    const qreal contentWidth = symbolRoom(m_symbol) + QFontMetricsF(font).horizontalAdvance(text());
    qreal x = (width() - contentWidth) / 2;
    KMSymbols::paint(painter, m_symbol, QRectF(x, (height() - symbolSize) / 2, symbolSize, symbolSize),
                     label);
    x += symbolRoom(m_symbol);
    painter.setFont(font);
    painter.setPen(label);
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    // In the title's colour, a little inside the edge: it reads on the fill as well as the title does.
    if (hasFocus()) {
        FocusRing::paint(painter, QRectF(rect()).adjusted(2, 2, -2, -2), prominentButtonCornerRadius - 2,
                         label);
    }
}
