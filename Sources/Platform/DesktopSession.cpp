#include "Platform/DesktopSession.h"

DesktopSessionEnvironment DesktopSessionEnvironment::current()
{
    return {qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("WAYLAND_DISPLAY"),
            qEnvironmentVariable("DISPLAY")};
}

DesktopSession desktopSessionOf(const DesktopSessionEnvironment& environment)
{
    const bool hasWayland = !environment.waylandDisplay.isEmpty();
    const bool hasX11 = !environment.display.isEmpty();
    const QString type = environment.sessionType.toLower();
    if (type == QLatin1String("wayland")) {
        return hasWayland ? DesktopSession::wayland : DesktopSession::none;
    }
    if (type == QLatin1String("x11")) {
        return hasX11 ? DesktopSession::x11 : DesktopSession::none;
    }
    if (hasWayland) {
        return DesktopSession::wayland;
    }
    return hasX11 ? DesktopSession::x11 : DesktopSession::none;
}
