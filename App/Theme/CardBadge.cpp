#include "Theme/CardBadge.h"

#include "Theme/KMAccessibility.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal paddingX = 5;
constexpr qreal paddingY = 2;

QFont cardBadgeBadgeFont()
{
    return KMTheme::systemFont(9, QFont::DemiBold);
}
} // namespace

CardBadge::CardBadge(QString text, KMAdaptiveColor tint, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_tint(tint)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KMAccessibility::setRole(this, QAccessible::StaticText);
    setAccessibleName(m_text);
}

QSizeF CardBadge::size(const QString& text)
{
    const QFontMetricsF metrics(cardBadgeBadgeFont());
    return QSizeF(metrics.horizontalAdvance(text) + 2 * paddingX, metrics.height() + 2 * paddingY);
}

void CardBadge::paint(QPainter& painter, const QRectF& box, const QString& text, const QColor& tint,
                      const QColor& surface)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Faint enough that the text in the same tint stays readable on it, over the surface whatever the card
    // under it is tinted with.
    painter.setBrush(KMTheme::blended(tint, tint.alphaF() * fillOpacity, surface));
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(cardBadgeBadgeFont());
    painter.setPen(tint);
    painter.drawText(box, Qt::AlignCenter, text);
    painter.restore();
}

QSize CardBadge::sizeHint() const
{
    const QSizeF exact = size(m_text);
    return QSize(int(std::ceil(exact.width())), int(std::ceil(exact.height())));
}

void CardBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, rect(), m_text, m_tint.resolved(this), KMTheme::surface.resolved(this));
}
