#pragma once

#include <QImage>
#include <QObject>
#include <QPointF>

// A picture the desktop shows above every window without ever giving it the keyboard focus, placed by the
// desktop itself: where the desktop lets no program place or keep unfocused windows of its own, the HUD is
// drawn into a picture and shown here. Clicks on it are reported in the picture's coordinates.
class OverlaySurface : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Whether the desktop offers such a surface to this program.
    virtual bool isAvailable() = 0;
    // Shows the picture, or replaces the one shown; its device pixel ratio is the scale it was drawn for.
    // False when unavailable.
    virtual bool show(const QImage& picture) = 0;
    virtual void hide() = 0;

Q_SIGNALS:
    void pointerPressed(QPointF position);
    void pointerReleased(QPointF position);
    // The desktop took the surface away; show() makes a new one.
    void closed();
};
