#pragma once

#include <QString>

// The compositor of a Wayland session, as far as Lumo has to know it: which interface tells of its windows,
// and whether its key bindings see a key's release as well as its press.
enum class WaylandCompositor {
    // sway, and i3's other heirs that speak its IPC: bindings on press and release, windows over IPC.
    sway,
    // Hyprland: bindings on press and release, windows over its request socket.
    hyprland,
    // KDE Plasma's KWin: custom shortcuts fire on the press only; windows through its D-Bus scripting.
    kwin,
    // Any other (GNOME among them): custom shortcuts fire on the press only, and no window is known.
    other,
};

struct WaylandCompositorEnvironment {
    // SWAYSOCK (else I3SOCK), HYPRLAND_INSTANCE_SIGNATURE and XDG_CURRENT_DESKTOP; empty when unset.
    QString swaySocket;
    QString hyprlandInstance;
    QString currentDesktop;

    static WaylandCompositorEnvironment current();
};

// The compositor names itself through the variables it gives its session: its IPC socket, its instance, or
// the desktop it belongs to (XDG_CURRENT_DESKTOP, a colon-separated list).
WaylandCompositor waylandCompositorOf(const WaylandCompositorEnvironment& environment);

// Whether the compositor's own key bindings can run a command on the key's press and another on its release:
// then hold-to-talk works through them, and the dictation page shows the lines to add.
bool bindsPressAndRelease(WaylandCompositor compositor);
