#include "Desktop/DisplaySession.h"

#include "Platform/DesktopSession.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/X11/X11Connection.h"

#include <QGuiApplication>
#include <QSystemTrayIcon>
#include <QtGlobal>

namespace DisplaySession {

std::optional<QString> missing()
{
    const QByteArray platform = qgetenv("QT_QPA_PLATFORM");
    if (!platform.isEmpty() && !platform.startsWith("xcb") && !platform.startsWith("wayland")) {
        return std::nullopt;
    }
    return missingDisplay(
        DesktopSessionEnvironment::current(),
        {[] { return X11Connection().isOpen(); }, [] { return WaylandConnection::isReachable(); }});
}

bool isWayland()
{
    return desktopSessionOf(DesktopSessionEnvironment::current()) == DesktopSession::wayland;
}

void selectQtPlatform(bool wayland)
{
    if (wayland) {
        qputenv("QT_QPA_PLATFORM", "wayland");
    } else if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

bool trayReachable()
{
    return QGuiApplication::platformName() == QLatin1String("xcb") ||
           QSystemTrayIcon::isSystemTrayAvailable();
}

} // namespace DisplaySession
