#pragma once

#include <QColor>
#include <QRectF>

class QPainter;

// The keyboard focus of a control Lumo draws itself: a solid ring inside the control's edge, wide enough to
// be seen at a glance.
namespace FocusRing {
constexpr qreal width = 2;
// Strokes the ring inside `bounds`, following corners of `radius`.
void paint(QPainter& painter, const QRectF& bounds, qreal radius, const QColor& colour);
} // namespace FocusRing
