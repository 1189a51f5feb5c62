#pragma once

#include "Platform/KeyboardAccess.h"

#include <QString>

// The texts in which the desktops differ: on X11 Lumo hears the key itself, on Wayland the desktop owns the
// keys and hands the dictation key over. Each desktop's services carry their own (DesktopServices::wording),
// so each desktop's texts show, and are tested, where that desktop is. The texts themselves are written with
// the application's other texts (App/LinuxWording.cpp); each is translated when it is asked for.
struct DesktopWording {
    // Diagnostics line (not localised) of a check of the dictation key's access.
    QString (*keyboardAccessCheck)(bool granted);
    // The status while the key cannot work, where nothing more particular is known.
    QString (*grantKeyboardAccess)();
    // The settings' state of the key while it cannot work, and the dashboard's warning.
    QString (*keyboardAccessMissing)();
    QString (*keyboardAccessMissingWarning)();
    // What makes the key work on this desktop, where nothing more particular is known.
    QString (*enableGlobalKeys)();
    // The guide's explanation of the permissions step.
    QString (*permissionsExplanation)();
    // The HUD's hints, naming the keys that work on this desktop for the way the dictation was started:
    // while it records (how to end it, how to cancel it, the digits where they pick a mode), and while its
    // text is forged (how to cancel it). `held`: started by holding the dictation key, rather than by a
    // toggle (the tray, a command, a shortcut that toggles); `key`: the dictation key as the windows name it;
    // `otherSide`: the same key on the keyboard's other side, whose press starts no recording. Empty where
    // no key does anything then.
    QString (*recordingHint)(const KeyboardAccess& access, bool held, const QString& key);
    QString (*forgingHint)(const KeyboardAccess& access, const QString& otherSide);
    // Where the modes are chosen: the dashboard's hint under them, the footer of the settings' modes, the
    // guide's explanation of its mode step and the footer of the per-app modes. Only where Lumo hears the
    // keys typed during a dictation do the digits pick a mode for it, so only there do these name them; an
    // empty hint or footer is not shown.
    QString (*modePickerHint)();
    QString (*modesFooter)();
    QString (*modeStepExplanation)();
    QString (*appRulesFooter)();
    // Whether the dashboard's mode chips carry the digit that picks each mode, by the same rule.
    bool modeChipsShowDigits;
};
