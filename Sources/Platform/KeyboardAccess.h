#pragma once

#include <QString>

// Whether the global dictation key can work in this session: the stand-in for the Accessibility trust.
// There is nothing to grant or prompt for; when it is missing the text says what is.
struct KeyboardAccess {
    bool granted = false;
    // Why it is not granted; empty when it is.
    QString problem = {};
    // The desktop hands the key to Lumo through its own key bindings, which run `lumo --dictation ...`: the
    // dictation page shows the lines to put in the compositor's configuration.
    bool compositorBindings = false;
    // The trigger the desktop itself assigned to dictation (its shortcut settings may differ from Lumo's
    // key); empty when Lumo listens to the key itself.
    QString assignedTrigger = {};
    // The desktop neither hands its keys over nor binds a key's release: a custom shortcut of its own runs
    // `lumo --dictation toggle`, once to start a dictation and once to end it. Nothing can be checked before
    // the first use, so a window lets the user go on with the instruction; the use grants the access.
    bool customShortcut = false;
    // The trigger the desktop assigned to the cancel shortcut, as it describes it; empty when it assigned
    // none or did not say, and where the cancel is not the desktop's shortcut.
    QString assignedCancelTrigger = {};
    // What the key waits for while it is not granted, where the windows say more than `problem` does:
    // Lumo's lines, missing from the compositor's configuration (the windows show them to add), or the
    // connection that reports the compositor's bindings, failing (the lines are no help then). Every window
    // that shows the key's state takes its reason from here, so that all of them give the same one.
    enum class Missing { other, compositorLines, compositorConnection };
    Missing missing = Missing::other;
};
