#pragma once

#include <QColor>
#include <QPointF>

class QPainter;

// The sparks of the guide's two bursts: `count` small circles that start at the centre and fly out evenly
// spaced around it while they fade, the first at three o'clock and on clockwise (the y axis points down).
// `progress` runs from 0 (all at the centre, opaque) to 1 (at `distance`, gone); even sparks take the first
// colour, odd ones the second.
namespace EmberParticles {
void paint(QPainter& painter, QPointF centre, int count, qreal diameter, qreal distance, qreal progress,
           const QColor& even, const QColor& odd);
} // namespace EmberParticles
