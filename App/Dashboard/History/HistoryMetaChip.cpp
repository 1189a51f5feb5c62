#include "Dashboard/History/HistoryMetaChip.h"

#include "Theme/KMTheme.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace {
constexpr qreal historyMetaChipHorizontalPadding = 6;
constexpr qreal historyMetaChipVerticalPadding = 2;

QFont historyMetaChipChipFont()
{
    return KMTheme::systemFont(9.5, QFont::Medium);
}
} // namespace

HistoryMetaChip::HistoryMetaChip(QString text, QWidget* parent)
    : QWidget(parent)
    , m_text(std::move(text))
    , m_size(int(std::ceil(QFontMetricsF(historyMetaChipChipFont()).horizontalAdvance(m_text) +
                           2 * historyMetaChipHorizontalPadding)),
             heightHint())
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

int HistoryMetaChip::heightHint()
{
    return int(
        std::ceil(QFontMetricsF(historyMetaChipChipFont()).height() + 2 * historyMetaChipVerticalPadding));
}

void HistoryMetaChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath capsule;
    capsule.addRoundedRect(bounds, bounds.height() / 2, bounds.height() / 2);
    painter.fillPath(capsule, KMTheme::surfaceHover.resolved(this));
    painter.setFont(historyMetaChipChipFont());
    painter.setPen(KMTheme::textMuted.resolved(this));
    painter.drawText(bounds, Qt::AlignCenter, m_text);
}
