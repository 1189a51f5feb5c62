#include "Dashboard/SectionTitle.h"

#include "Theme/KMSymbols.h"
#include "Theme/KMTheme.h"

#include <QFontMetricsF>
#include <QPainter>

#include <cmath>

namespace {
constexpr qreal symbolSize = 12;
constexpr qreal spacing = 6;

QFont titleFont()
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
}

QSize SectionTitle::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    return QSize(int(std::ceil(symbolSize + spacing + metrics.horizontalAdvance(m_title))),
                 int(std::ceil(qMax(symbolSize, metrics.height()))));
}

void SectionTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    KMSymbols::paint(painter, m_symbol, QRectF(0, (height() - symbolSize) / 2, symbolSize, symbolSize),
                     KMTheme::teal.resolved(this));
    painter.setFont(titleFont());
    painter.setPen(KMTheme::textPrimary.resolved(this));
    painter.drawText(QRectF(symbolSize + spacing, 0, width() - symbolSize - spacing, height()),
                     Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
