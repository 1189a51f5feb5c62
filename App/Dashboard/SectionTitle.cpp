#include "Dashboard/SectionTitle.h"

#include "Theme/KMAccessibility.h"
#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal sectionTitleSymbolSize = 12;
constexpr qreal sectionTitleSpacing = 6;

QFont sectionTitleTitleFont()
{
    return KMTheme::font(14, QFont::DemiBold);
}
} // namespace

SectionTitle::SectionTitle(QString title, QString symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_symbol(std::move(symbol))
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    KMAccessibility::setRole(this, QAccessible::Heading);
    setAccessibleName(m_title);
}

QSize SectionTitle::sizeHint() const
{
    const QFontMetricsF metrics(sectionTitleTitleFont());
    return QSize(
        int(std::ceil(sectionTitleSymbolSize + sectionTitleSpacing + metrics.horizontalAdvance(m_title))),
        int(std::ceil(qMax(sectionTitleSymbolSize, metrics.height()))));
}

void SectionTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KMSymbols::paint(
        painter, m_symbol,
        QRectF(0, (height() - sectionTitleSymbolSize) / 2, sectionTitleSymbolSize, sectionTitleSymbolSize),
        KMTheme::teal.resolved(this));
    painter.setFont(sectionTitleTitleFont());
    painter.setPen(KMTheme::textPrimary.resolved(this));
    painter.drawText(QRectF(sectionTitleSymbolSize + sectionTitleSpacing, 0,
                            width() - sectionTitleSymbolSize - sectionTitleSpacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
