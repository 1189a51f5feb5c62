#pragma once

#include <QString>

// What stands in for the Accessibility trust of the global dictation key: an X display that offers XInput 2.1
// (raw key events) and XTest (the synthetic paste). There is nothing to grant or prompt for; a session
// without such a display is simply "not granted", with a text that says what is missing.
struct X11CapabilityCheck {
    bool granted = false;
    // Why it is not granted; empty when it is.
    QString problem;
};

namespace X11Capabilities {
// Connects to $DISPLAY once to find out; a Wayland session without X is told apart from a missing display.
X11CapabilityCheck check();
} // namespace X11Capabilities
