#pragma once

#include "Settings/LumoShortcutChoice.h"

#include "Platform/DesktopWording.h"
#include "Platform/KeyboardAccess.h"

#include <QString>

// How the windows that show the dictation key (the guide, the dashboard) speak of it, from the desktop's
// answer. Where a custom shortcut of the desktop's toggles, its keys are the user's own and it is pressed
// rather than held. Until the key reaches Lumo, a window says what it still needs rather than how to use it.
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

} // namespace DictationKeyUse
