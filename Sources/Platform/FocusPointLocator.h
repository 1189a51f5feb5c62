#pragma once

#include <QPointF>

#include <optional>

// Where on the desktop the user is working, for placing something on the right screen when no text caret
// is known: the middle of the active window, else the pointer. In Qt's desktop coordinates; none when the
// platform cannot tell.
class FocusPointLocator {
public:
    virtual ~FocusPointLocator() = default;

    virtual std::optional<QPointF> focusPoint() = 0;
};
