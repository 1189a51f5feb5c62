#include "Theme/FocusRing.h"

#include <QPainter>

void FocusRing::paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& colour)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = width / 2;
    painter.drawRoundedRect(bounds.adjusted(inset, inset, -inset, -inset), qMax<qreal>(0, radius - inset),
                            qMax<qreal>(0, radius - inset));
    painter.restore();
}
