#pragma once

#include <QList>
#include <QPointF>
#include <QRect>
#include <QRectF>

// X and the accessibility bus report positions in device pixels; Qt places windows in device-independent
// pixels, and the two differ on a scaled desktop. Qt keeps each screen's top-left corner where it is and
// divides distances from there by the screen's device pixel ratio; these convert the same way.
namespace NativePixels {

struct Screen {
    QRect geometry; // in Qt's coordinates
    qreal devicePixelRatio = 1;
};

// The application's screens as Qt sees them.
QList<Screen> screens();

// A point in device pixels in Qt's coordinates, scaled by the ratio of the screen that holds it; a point on
// no screen is left as it is.
QPointF toLogical(const QPointF& native, const QList<Screen>& screens);
// A rectangle, by the screen that holds its top-left corner.
QRectF toLogical(const QRectF& native, const QList<Screen>& screens);

} // namespace NativePixels
