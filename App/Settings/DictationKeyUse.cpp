#include "Settings/DictationKeyUse.h"

#include "LinuxWording.h"

namespace DictationKeyUse {

QString key(LumoShortcutChoice choice, const KeyboardAccess& access)
{
    return toggles(access) ? LinuxWording::customShortcutKeyCap()
                           : dictationTrigger(choice, access.assignedTrigger);
}

// Where the user hands the key over (sway's lines, a custom shortcut), the windows show what to add; else the
// desktop's state, in its own words.
QString shortNeed(const KeyboardAccess& access, const DesktopWording& wording)
{
    if (access.granted) {
        return {};
    }
    if (access.compositorBindings) {
        return LinuxWording::swayLinesNeeded();
    }
    return toggles(access) ? LinuxWording::customShortcutNeeded() : wording.keyboardAccessMissing();
}

QString need(const KeyboardAccess& access)
{
    if (access.granted) {
        return {};
    }
    if (access.compositorBindings) {
        return LinuxWording::swayLinesNeededSentence();
    }
    return toggles(access) ? LinuxWording::customShortcutNeededSentence() : access.problem;
}

} // namespace DictationKeyUse
