#include "Settings/DictationKeyUse.h"

#include "LinuxWording.h"

namespace DictationKeyUse {

QString key(LumoShortcutChoice choice, const KeyboardAccess& access)
{
    return toggles(access) ? LinuxWording::customShortcutKeyCap()
                           : dictationTrigger(choice, access.assignedTrigger);
}

// Where the user hands the key over (sway's lines, a custom shortcut), the windows show what to add; where
// the connection to sway fails, adding the lines would change nothing; else the desktop's state, in its own
// words.
QString shortNeed(const KeyboardAccess& access, const DesktopWording& wording)
{
    if (access.granted) {
        return {};
    }
    switch (access.missing) {
    case KeyboardAccess::Missing::compositorLines:
        return LinuxWording::swayLinesNeeded();
    case KeyboardAccess::Missing::compositorConnection:
        return LinuxWording::swayConnectionNeeded();
    case KeyboardAccess::Missing::other:
        break;
    }
    return toggles(access) ? LinuxWording::customShortcutNeeded() : wording.keyboardAccessMissing();
}

QString need(const KeyboardAccess& access)
{
    if (access.granted) {
        return {};
    }
    if (access.missing == KeyboardAccess::Missing::compositorLines) {
        return LinuxWording::swayLinesNeededSentence();
    }
    return toggles(access) ? LinuxWording::customShortcutNeededSentence() : access.problem;
}

bool needsLines(const KeyboardAccess& access)
{
    return !access.granted && access.missing == KeyboardAccess::Missing::compositorLines;
}

} // namespace DictationKeyUse
