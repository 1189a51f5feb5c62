#include "Dashboard/DashboardSectionTitle.h"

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

DashboardSectionTitle::DashboardSectionTitle(QString title, QString symbol, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_symbol(std::move(symbol))
{
    setAccessibleName(m_title);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize DashboardSectionTitle::sizeHint() const
{
    const QFontMetricsF metrics(titleFont());
    return QSize(int(std::ceil(symbolSize + spacing + metrics.horizontalAdvance(m_title))),
                 int(std::ceil(qMax(metrics.height(), symbolSize))));
}

void DashboardSectionTitle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal centreY = height() / 2.0;
    KMSymbols::paint(painter, m_symbol, QRectF(0, centreY - symbolSize / 2, symbolSize, symbolSize),
                     KMTheme::teal.resolved(this));
    painter.setFont(titleFont());
    painter.setPen(KMTheme::textPrimary.resolved(this));
    const qreal x = symbolSize + spacing;
    painter.drawText(QRectF(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, m_title);
}
