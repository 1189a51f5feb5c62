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

QSize CardBadge::sizeHint() const
{
    const QFontMetricsF metrics(cardBadgeBadgeFont());
    return QSize(int(std::ceil(metrics.horizontalAdvance(m_text) + 2 * paddingX)),
                 int(std::ceil(metrics.height() + 2 * paddingY)));
}

void CardBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor tint = m_tint.resolved(this);
    QColor fill = tint;
    // Faint enough that the text in the same tint stays readable on it.
    fill.setAlphaF(tint.alphaF() * 0.10);
    const QRectF box = rect();
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(box, box.height() / 2, box.height() / 2);
    painter.setFont(cardBadgeBadgeFont());
    painter.setPen(tint);
    painter.drawText(box, Qt::AlignCenter, m_text);
}
