#include "Dashboard/ModeChip.h"

#include "DisplayTexts.h"
#include "Theme/FocusRing.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"
#include "Theme/PlainToolTip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal modeChipHorizontalPadding = 11;
constexpr qreal modeChipVerticalPadding = 7;
constexpr qreal modeChipSpacing = 6;
constexpr qreal badgeSize = 13;
constexpr qreal keySlashSize = 9;
constexpr qreal modeChipSymbolSize = 10;
constexpr qreal badgeRadius = 3;
// How much of its capsule a mode that is not ready shows over the background: it steps back behind the
// ready ones, while its title keeps full strength.
constexpr qreal notReadyCapsuleOpacity = 0.55;

QFont modeChipTitleFont()
{
    return KMTheme::systemFont(12, QFont::Medium);
}

QFont modeChipBadgeFont()
{
    return KMTheme::monospacedDigitFont(9, QFont::DemiBold);
}
} // namespace

ModeChip::ModeChip(const ModeChoice& choice, int index, bool withDigit, QWidget* parent)
    : QAbstractButton(parent)
    , m_choice(choice)
    , m_index(index)
    , m_withDigit(withDigit)
{
    // One mode among the others: a screen reader reads it as a radio button, checked when selected. Given
    // before anything the bus hears of.
    KMAccessibility::setRole(this, QAccessible::RadioButton);
    // Tab reaches the row of chips (on the selected one), the arrows go along it; a click leaves the
    // keyboard where it was.
    setFocusPolicy(Qt::TabFocus);
    setCheckable(true);
    setChecked(m_choice.isSelected);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setPlainToolTip(this, m_choice.isReady ? DisplayTexts::displaySubtitle(m_choice.mode)
                                           : ModeChoices::notReadyToolTip());
    setAccessibleName(title());
}

std::optional<int> ModeChip::badge() const
{
    if (!m_withDigit || m_index > 9 || !m_choice.isReady) {
        return std::nullopt;
    }
    return m_index;
}

QString ModeChip::title() const
{
    return DisplayTexts::displayTitle(m_choice.mode);
}

QColor ModeChip::fillColor() const
{
    const QColor capsule = m_choice.isSelected ? KMTheme::cyan.resolved(this)
                           : m_hovered         ? KMTheme::surfaceHover.resolved(this)
                                               : KMTheme::surface.resolved(this);
    if (m_choice.isReady) {
        return capsule;
    }
    return KMTheme::blended(capsule, notReadyCapsuleOpacity, KMTheme::background.resolved(this));
}

QColor ModeChip::inkColor() const
{
    if (m_choice.isSelected) {
        // Petrol on the cyan; on the faded cyan of a selected mode that is not ready, whichever of petrol
        // and white reads there.
        return KMTheme::inkOn(fillColor());
    }
    return (m_choice.isReady ? KMTheme::textPrimary : KMTheme::textMuted).resolved(this);
}

QSize ModeChip::sizeHint() const
{
    qreal width = modeChipHorizontalPadding * 2 + modeChipSymbolSize + modeChipSpacing +
                  QFontMetricsF(modeChipTitleFont()).horizontalAdvance(title());
    if (badge()) {
        width += badgeSize + modeChipSpacing;
    }
    if (showsKeySlash()) {
        width += keySlashSize + modeChipSpacing;
    }
    const qreal height =
        modeChipVerticalPadding * 2 + qMax(badgeSize, QFontMetricsF(modeChipTitleFont()).height());
    return QSize(int(std::ceil(width)), int(std::ceil(height)));
}

void ModeChip::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ModeChip::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void ModeChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    const qreal radius = bounds.height() / 2;
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, radius, radius);
    painter.fillPath(capsule, fillColor());
    if (!m_choice.isSelected) {
        QColor outline = KMTheme::border.resolved(this);
        if (!m_choice.isReady) {
            outline.setAlphaF(float(outline.alphaF() * notReadyCapsuleOpacity));
        }
        painter.setPen(QPen(outline, 1));
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius - 0.5, radius - 0.5);
    }

    const QColor ink = inkColor();
    const qreal middle = bounds.height() / 2;
    qreal x = modeChipHorizontalPadding;
    if (const std::optional<int> digit = badge()) {
        const QRectF box(x, middle - badgeSize / 2, badgeSize, badgeSize);
        QColor backing = m_choice.isSelected ? QColor(255, 255, 255) : KMTheme::surfaceHover.resolved(this);
        if (m_choice.isSelected) {
            backing.setAlphaF(0.35f);
        }
        QPainterPath tile;
        tile.addRoundedRect(box, badgeRadius, badgeRadius);
        painter.fillPath(tile, backing);
        QColor digitColor = (m_choice.isSelected ? KMTheme::petrol : KMTheme::textMuted).resolved(this);
        if (m_choice.isSelected) {
            digitColor.setAlphaF(0.7f);
        }
        painter.setPen(digitColor);
        painter.setFont(modeChipBadgeFont());
        painter.drawText(box, Qt::AlignCenter, tr("%1").arg(*digit));
        x += badgeSize + modeChipSpacing;
    }
    if (showsKeySlash()) {
        KMSymbols::paint(painter, QStringLiteral("key.slash"),
                         QRectF(x, middle - keySlashSize / 2, keySlashSize, keySlashSize), ink);
        x += keySlashSize + modeChipSpacing;
    }
    KMSymbols::paint(painter, KMSymbols::modeSymbol(m_choice.mode.symbolName),
                     QRectF(x, middle - modeChipSymbolSize / 2, modeChipSymbolSize, modeChipSymbolSize), ink);
    x += modeChipSymbolSize + modeChipSpacing;
    painter.setPen(ink);
    painter.setFont(modeChipTitleFont());
    painter.drawText(QRectF(x, 0, bounds.width() - x - modeChipHorizontalPadding, bounds.height()),
                     Qt::AlignLeft | Qt::AlignVCenter, title());
    if (hasFocus()) {
        // On the cyan of the selected chip in its ink; elsewhere in the ring's own colour.
        FocusRing::paint(painter, bounds, radius,
                         m_choice.isSelected ? ink : KMTheme::focusRing.resolved(this));
    }
}
