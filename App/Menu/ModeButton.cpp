#include "Menu/ModeButton.h"

#include "DisplayTexts.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/PlainToolTip.h"

#include "Foundation/Graphemes.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr qreal modeButtonCornerRadius = 6;
constexpr qreal modeButtonSymbolSize = 12;
} // namespace

ModeButton::ModeButton(const ModeChoice& choice, QWidget* parent)
    : QAbstractButton(parent)
    , m_choice(choice)
{
    // One mode among the others: a screen reader reads it as a radio button, checked when selected. Given
    // before anything the bus hears of.
    KMAccessibility::setRole(this, QAccessible::RadioButton);
    setCheckable(true);
    setChecked(m_choice.isSelected);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(tileWidth, tileHeight);
    setPlainToolTip(this, m_choice.isReady ? DisplayTexts::displayTitle(m_choice.mode)
                                           : ModeChoices::notReadyToolTip());
    setAccessibleName(DisplayTexts::displayTitle(m_choice.mode));
}

QString ModeButton::shownSymbol() const
{
    return m_choice.isReady ? m_choice.mode.symbolName : QStringLiteral("key.slash");
}

QColor ModeButton::tileColor() const
{
    return (m_choice.isSelected ? KMTheme::cyan : KMTheme::surfaceHover).resolved(this);
}

QColor ModeButton::symbolColor() const
{
    return (m_choice.isSelected ? KMTheme::petrol : KMTheme::textMuted).resolved(this);
}

void ModeButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    QPainterPath tile;
    tile.addRoundedRect(QRectF(rect()), modeButtonCornerRadius, modeButtonCornerRadius);
    painter.fillPath(tile, tileColor());

    const QColor ink = symbolColor();
    const QRectF box(QPointF((width() - modeButtonSymbolSize) / 2, (height() - modeButtonSymbolSize) / 2),
                     QSizeF(modeButtonSymbolSize, modeButtonSymbolSize));
    const QString symbol = shownSymbol();
    if (KMSymbols::contains(symbol)) {
        KMSymbols::paint(painter, symbol, box, ink);
        return;
    }
    // A symbol this catalogue does not draw: the first letter of the mode's title stands in for it.
    painter.setFont(KMTheme::systemFont(11, QFont::DemiBold));
    painter.setPen(ink);
    painter.drawText(QRectF(rect()), Qt::AlignCenter,
                     Graphemes::prefix(DisplayTexts::displayTitle(m_choice.mode), 1).toUpper());
}
