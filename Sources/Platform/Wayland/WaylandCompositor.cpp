#include "Platform/Wayland/WaylandCompositor.h"

#include <QStringList>

WaylandCompositorEnvironment WaylandCompositorEnvironment::current()
{
    QString swaySocket = qEnvironmentVariable("SWAYSOCK");
    if (swaySocket.isEmpty()) {
        swaySocket = qEnvironmentVariable("I3SOCK");
    }
    return {swaySocket, qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE"),
            qEnvironmentVariable("XDG_CURRENT_DESKTOP")};
}

WaylandCompositor waylandCompositorOf(const WaylandCompositorEnvironment& environment)
{
    if (!environment.swaySocket.isEmpty()) {
        return WaylandCompositor::sway;
    }
    if (!environment.hyprlandInstance.isEmpty()) {
        return WaylandCompositor::hyprland;
    }
    if (environment.currentDesktop.split(u':').contains(QLatin1String("KDE"), Qt::CaseInsensitive)) {
        return WaylandCompositor::kwin;
    }
    return WaylandCompositor::other;
}

bool bindsPressAndRelease(WaylandCompositor compositor)
{
    return compositor == WaylandCompositor::sway || compositor == WaylandCompositor::hyprland;
}
