#pragma once

#include "Platform/DesktopApplications.h"
#include "Platform/DesktopEntryNames.h"
#include "Platform/Wayland/CompositorWindows.h"
#include "Platform/Wayland/WaylandCompositor.h"

#include <memory>

class SwayIpcConnection;

// The desktop's applications on a Wayland desktop, as its compositor tells of its windows: the app_id is
// the bundle identifier (the same role WM_CLASS plays on X11), the name comes from the application's
// desktop entry. Where the compositor has no interface we know, every answer is "unknown": app rules are
// then skipped and the history files dictations without an application.
class WaylandDesktopApplications final : public DesktopApplications {
public:
    // `windows` may be null: nothing can be known.
    explicit WaylandDesktopApplications(std::shared_ptr<CompositorWindows> windows);
    // The interface of the session's compositor: sway/i3 IPC (on this connection, none without one),
    // Hyprland IPC, KWin's scripting, or none.
    static std::shared_ptr<CompositorWindows> windowsOf(WaylandCompositor compositor,
                                                        std::shared_ptr<SwayIpcConnection> sway = nullptr);

    bool knowsWindows() const { return m_windows != nullptr; }

    std::optional<DesktopApplication> frontmost() override;
    QList<DesktopApplication> running() override;

private:
    DesktopApplication applicationOf(const CompositorWindow& window);

    std::shared_ptr<CompositorWindows> m_windows;
    DesktopEntryNames m_names;
};
