#pragma once

#include "Platform/DesktopServices.h"

// The X11 desktop: the dictation key from XInput2 raw events, the paste keys through XTest, the applications
// and the active window from EWMH, the caret through AT-SPI, the screen lock from logind and the event sounds
// through libcanberra. The one place outside Sources/Platform that names X11's classes.
namespace X11Desktop {
// The services; the QApplication must exist.
DesktopServices make();
} // namespace X11Desktop
