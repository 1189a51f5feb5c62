#pragma once

#include "Platform/DesktopServices.h"

// The Wayland desktop: the text through the compositor's clipboard control and the paste chord through its
// virtual keyboard (else the remote-desktop portal), the applications from the compositor's own interface
// (sway, Hyprland, KWin), the dictation key from the global-shortcuts portal or the compositor's bindings
// that run `lumo --dictation ...`, the tray popup closed once Lumo's windows lose the keyboard and at Esc,
// the caret through AT-SPI, the screen lock from logind and the event sounds through libcanberra. Nothing of
// it goes through Xwayland, which reaches only the windows of X11 programs.
namespace WaylandDesktop {
// The services; the QApplication must exist.
DesktopServices make();
} // namespace WaylandDesktop
