#pragma once

#include "Settings/LumoShortcutChoice.h"

#include <QString>
#include <QStringList>

// The lines that hand the dictation key to Lumo through a compositor's own key bindings, for a desktop that
// offers no shortcut service: on Hyprland each binding runs `lumo --dictation press|release|cancel`, which
// drives the running instance; on sway each is a `nop` that sway reports to Lumo over its IPC socket. Holding
// the keys presses, letting go releases, and Esc pressed while their modifiers are held cancels (a binding of
// Esc alone would take it from every application): with the keys themselves held that is the recording they
// started; with the same keys of the other side, whose press starts nothing, the dictation being forged. A
// pair of keys is bound as its Super key held while its Alt key goes down, the order the keys are named in.
// The function key has no lines: no compositor sees it.
//
// sway runs a release binding only when no other key went down while the key was held, so its lines add a
// bar that draws nothing (`swaybar_command true`) and is shown while the key's modifiers are held: sway
// tells Lumo each time it would show or hide that bar, and the hiding is the key coming up.

namespace CompositorBindingLines {

// How a binding runs Lumo: `lumo` when it is installed on PATH, otherwise the running program's absolute
// path, quoted for the shell the bindings run their commands with when it needs that (a path of plain
// characters is left as it is).
QString lumoCommand(bool installedOnPath, const QString& applicationFilePath);

// For sway's configuration: `bindsym` with xkb key names and Mod4/Mod1 modifiers, and the key's bar.
QStringList sway(LumoShortcutChoice shortcut);
// For Hyprland's configuration: `bind` for the press, `bindr` for the release.
QStringList hyprland(LumoShortcutChoice shortcut, const QString& lumoCommand);

} // namespace CompositorBindingLines
