#pragma once

// Whether a compositing manager runs on the X display: without one, a window's transparent pixels show as
// black instead of what lies behind.
namespace X11Compositor {

// False when the application does not run on X or nobody owns the display's _NET_WM_CM_S<screen> selection.
// Compositors come and go while the application runs; asking costs two round trips on Qt's own connection,
// cheap enough to ask each time it matters.
bool isRunning();

} // namespace X11Compositor
