#pragma once

#include "Platform/FocusPointLocator.h"

// The focus point on X: the middle of the window the window manager names in _NET_ACTIVE_WINDOW, else the
// pointer, asked over Qt's own connection. Without X there is none.
class X11FocusPointLocator : public FocusPointLocator {
public:
    std::optional<QPointF> focusPoint() override;
};
