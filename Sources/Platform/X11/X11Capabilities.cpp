#include "Platform/X11/X11Capabilities.h"

#include "Platform/X11/X11KeyboardMonitor.h"

X11CapabilityCheck X11Capabilities::check()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        const QString problem =
            qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
                ? QStringLiteral("No X display: DISPLAY is not set.")
                : QStringLiteral("This is a Wayland session without X11: the dictation key "
                                 "and the paste need an X display.");
        return {false, problem};
    }
    // Opening a listener is the one test that asks the display for everything the hotkey will need.
    try {
        X11KeyboardMonitor monitor;
        monitor.open();
        return {true, {}};
    } catch (const KeyboardMonitorError& error) {
        return {false, QStringLiteral("The X display cannot be used: %1.").arg(error.description())};
    }
}
