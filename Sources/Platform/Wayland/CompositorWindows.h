#pragma once

#include <QList>
#include <QString>

#include <optional>

// The windows of a Wayland desktop as the compositor itself tells of them: on Wayland no client can see
// another's windows, so each compositor's own interface is asked.
struct CompositorWindow {
    // The application's id (xdg_toplevel's app_id; the class for an X11 window on Xwayland).
    QString appID;
    qint64 pid = 0;
};

class CompositorWindows {
public:
    virtual ~CompositorWindows() = default;

    // The window with the keyboard focus; none when no window has it or the compositor did not answer.
    virtual std::optional<CompositorWindow> focused() = 0;
    // Every window, oldest first; empty when the compositor did not answer.
    virtual QList<CompositorWindow> windows() = 0;
};
