#pragma once

#include <QString>

#include <functional>
#include <optional>

// Which desktop the user's session is, read once at start from the session's own variables. A Wayland
// session that also runs an X server for older programs (Xwayland) sets DISPLAY too; it is still a Wayland
// session, and nothing of ours may use X11 there: keys typed and windows read through Xwayland reach only
// the few windows that are X11 clients.
enum class DesktopSession { x11, wayland, none };

struct DesktopSessionEnvironment {
    // XDG_SESSION_TYPE, WAYLAND_DISPLAY and DISPLAY; empty when unset.
    QString sessionType;
    QString waylandDisplay;
    QString display;

    static DesktopSessionEnvironment current();
};

// The session's declared type decides, and its display must be reachable: a Wayland session without
// WAYLAND_DISPLAY is none, never X11. Without a declared type (a session started by hand, a terminal's
// "tty"), a Wayland display wins over an X display.
DesktopSession desktopSessionOf(const DesktopSessionEnvironment& environment);

// Whether a display answers; each is asked only when the session runs on it.
struct DisplayReach {
    std::function<bool()> x11;
    std::function<bool()> wayland;
};

// None when the display of the session's desktop answers; otherwise what is missing, in words for the
// terminal. The display named is the one the session runs on: a Wayland session is not judged by its
// Xwayland display, nor is an X11 session by a compositor nested in it.
std::optional<QString> missingDisplay(const DesktopSessionEnvironment& environment,
                                      const DisplayReach& reach);
