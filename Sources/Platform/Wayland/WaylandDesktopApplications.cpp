#include "Platform/Wayland/WaylandDesktopApplications.h"

#include "Platform/Wayland/HyprlandWindows.h"
#include "Platform/Wayland/KWinWindows.h"
#include "Platform/Wayland/SwayWindows.h"

#include <QCoreApplication>
#include <QSet>

WaylandDesktopApplications::WaylandDesktopApplications(std::shared_ptr<CompositorWindows> windows)
    : m_windows(std::move(windows))
{
}

std::shared_ptr<CompositorWindows>
WaylandDesktopApplications::windowsOf(WaylandCompositor compositor, std::shared_ptr<SwayIpcConnection> sway)
{
    switch (compositor) {
    case WaylandCompositor::sway:
        return sway ? std::make_shared<SwayWindows>(std::move(sway)) : nullptr;
    case WaylandCompositor::hyprland:
        if (const std::optional<QString> socket = HyprlandWindows::sessionSocket()) {
            return std::make_shared<HyprlandWindows>(*socket);
        }
        return nullptr;
    case WaylandCompositor::kwin:
        return std::make_shared<KWinWindows>();
    case WaylandCompositor::other:
        return nullptr;
    }
    return nullptr;
}

std::optional<DesktopApplication> WaylandDesktopApplications::frontmost()
{
    if (!m_windows) {
        return std::nullopt;
    }
    const std::optional<CompositorWindow> window = m_windows->focused();
    return window ? std::optional(applicationOf(*window)) : std::nullopt;
}

QList<DesktopApplication> WaylandDesktopApplications::running()
{
    QList<DesktopApplication> applications;
    if (!m_windows) {
        return applications;
    }
    QSet<QString> seen;
    for (const CompositorWindow& window : m_windows->windows()) {
        if (!seen.contains(window.appID)) {
            seen.insert(window.appID);
            applications.append(applicationOf(window));
        }
    }
    return applications;
}

DesktopApplication WaylandDesktopApplications::applicationOf(const CompositorWindow& window)
{
    return DesktopApplication{window.appID, m_names.nameForWindowClass(window.appID).value_or(window.appID),
                              window.pid == QCoreApplication::applicationPid()};
}
