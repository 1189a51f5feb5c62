#pragma once

#include "Settings/LumoShortcutChoice.h"

#include "Platform/DesktopWording.h"
#include "Platform/KeyboardAccess.h"

#include <QString>

// How the windows that show the dictation key (the guide, the dashboard, the settings) speak of it, from the
// desktop's answer (KeyboardAccess), the one source of the key's state and of the reason it does not work:
// the status line says that reason in the desktop's sentence, and these in the windows' words. Where a custom
// shortcut of the desktop's toggles, its keys are the user's own and it is pressed rather than held. Until
// the key reaches Lumo, a window says what it still needs rather than how to use it.
namespace DictationKeyUse {

// The key to name: the desktop's custom shortcut, else dictationTrigger.
QString key(LumoShortcutChoice choice, const KeyboardAccess& access);
// Whether the key is pressed once to start and once to end a dictation, rather than held.
inline bool toggles(const KeyboardAccess& access)
{
    return access.customShortcut;
}
// What the key still needs before it works, in a few words beside its caps; empty once it works.
QString shortNeed(const KeyboardAccess& access, const DesktopWording& wording);
// The same in a sentence, for a page with room for it; empty once it works.
QString need(const KeyboardAccess& access);
// Whether what the key still needs is Lumo's lines in sway's configuration: the windows then show them.
bool needsLines(const KeyboardAccess& access);

} // namespace DictationKeyUse
