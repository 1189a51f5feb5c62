#pragma once

// Whether a compositing manager runs on the X display: without one, a window's transparent pixels show as
// black instead of what lies behind.
namespace X11Compositor {

// False when there is no X display or nobody owns the display's _NET_WM_CM_S<screen> selection.
bool isRunning();

} // namespace X11Compositor
