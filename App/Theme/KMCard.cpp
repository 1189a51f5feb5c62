#include "Theme/KMCard.h"

#include "Theme/KMTheme.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {
constexpr qreal kMCardCornerRadius = 12;
}

KMCard::KMCard(qreal padding, QWidget* content, QWidget* parent)
    : QWidget(parent)
    , m_padding(padding)
    , m_content(content)
{
    auto* layout = new QVBoxLayout(this);
    const int margin = qRound(padding);
    layout->setContentsMargins(margin, margin, margin, margin);
    // Content that asks for room (a row with flexible space in it) spans the card; other content keeps its
    // own width at the leading edge.
    const bool spans = content->sizePolicy().horizontalPolicy() & QSizePolicy::ExpandFlag;
    layout->addWidget(content, 0, spans ? Qt::AlignTop : Qt::AlignLeading | Qt::AlignTop);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
}

void KMCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The outline is stroked inside the edge: inset by half the line width.
    const QRectF outline = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kMCardCornerRadius, kMCardCornerRadius);
    painter.fillPath(shape, KMTheme::surface.resolved(this));
    painter.setPen(QPen(KMTheme::border.resolved(this), 1));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(outline, kMCardCornerRadius - 0.5, kMCardCornerRadius - 0.5);
}
