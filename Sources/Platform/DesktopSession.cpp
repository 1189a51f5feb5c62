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

std::optional<QString> missingDisplay(const DesktopSessionEnvironment& environment, const DisplayReach& reach)
{
    const QString needs = QStringLiteral("Lumo needs an X11 or Wayland session, and ");
    switch (desktopSessionOf(environment)) {
    case DesktopSession::wayland:
        if (reach.wayland()) {
            return std::nullopt;
        }
        return needs +
               QStringLiteral("the Wayland display %1 cannot be reached.").arg(environment.waylandDisplay);
    case DesktopSession::x11:
        if (reach.x11()) {
            return std::nullopt;
        }
        return needs + QStringLiteral("the X display %1 cannot be reached.").arg(environment.display);
    case DesktopSession::none:
        break;
    }
    const QString type = environment.sessionType.toLower();
    if (type == QLatin1String("wayland")) {
        return needs +
               QStringLiteral("this Wayland session does not name its display (WAYLAND_DISPLAY is not set).");
    }
    if (type == QLatin1String("x11")) {
        return needs + QStringLiteral("this X11 session does not name its display (DISPLAY is not set).");
    }
    return needs + QStringLiteral("neither DISPLAY nor WAYLAND_DISPLAY is set.");
}
