#include "Onboarding/Steps/EmberParticles.h"

#include <QPainter>

#include <cmath>

void EmberParticles::paint(QPainter& painter, QPointF centre, int count, qreal diameter, qreal distance,
                           qreal progress, const QColor& even, const QColor& odd)
{
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setOpacity(painter.opacity() * std::clamp(1 - progress, 0.0, 1.0));
    for (int i = 0; i < count; ++i) {
        const qreal angle = 2 * M_PI * i / count;
        const QPointF at = centre + QPointF(std::cos(angle), std::sin(angle)) * distance * progress;
        painter.setBrush(i % 2 == 0 ? even : odd);
        painter.drawEllipse(at, diameter / 2, diameter / 2);
    }
    painter.restore();
}
