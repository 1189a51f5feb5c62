#include "Desktop/DisplaySession.h"

#include "Platform/X11/X11Connection.h"

namespace DisplaySession {

std::optional<QString> missing()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) {
        return std::nullopt;
    }
    // A named X display is the one Lumo runs on, so it has to answer; only without one does Wayland count.
    const QString display = qEnvironmentVariable("DISPLAY");
    if (!display.isEmpty()) {
        if (X11Connection().isOpen()) {
            return std::nullopt;
        }
        return QStringLiteral("Lumo needs an X11 or Wayland session, and the X display %1 cannot be reached.")
            .arg(display);
    }
    if (!qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")) {
        return std::nullopt;
    }
    return QStringLiteral(
        "Lumo needs an X11 or Wayland session, and neither DISPLAY nor WAYLAND_DISPLAY is set.");
}

} // namespace DisplaySession
