#pragma once

#include "Platform/ActiveWindowWatcher.h"
#include "Platform/DesktopApplications.h"
#include "Platform/DesktopShortcuts.h"
#include "Platform/DesktopWording.h"
#include "Platform/EventSounds.h"
#include "Platform/FocusPointLocator.h"
#include "Platform/KeyboardAccess.h"
#include "Platform/KeyboardMonitor.h"
#include "Platform/LoginSessionWatcher.h"
#include "Platform/OverlaySurface.h"
#include "Platform/PopupDismissWatcher.h"
#include "Platform/TextCaretLocator.h"
#include "Platform/TextPaster.h"

#include <QString>

#include <functional>
#include <memory>

// Everything Lumo takes from the desktop session it runs in. One function per kind of desktop builds it, and
// main() picks that function once; the core and the windows get their part of it and never name a desktop
// themselves. A test of the core hands in a desktop of its own. Each builder names the members it gives
// (designated initialisers); one with a default here may be left out, and the compiler warns of a builder
// that leaves out any other.
struct DesktopServices {
    // The one way text reaches the cursor: dictations and re-insertions from the history.
    std::unique_ptr<TextPaster> paster;
    // The applications the user works in: the target of a dictation, and the settings' list for app rules.
    std::shared_ptr<DesktopApplications> applications;
    std::unique_ptr<EventSounds> sounds;
    // Each installed dictation key listens through a keyboard monitor of its own, made here. Empty where
    // no program may watch the keyboard: the key comes through `dictationShortcuts` or the command line.
    std::function<std::unique_ptr<KeyboardMonitor>()> keyboardMonitors = {};
    // Where the HUD goes: beside the text caret, else on the screen the user works on. Either may be null.
    std::unique_ptr<TextCaretLocator> caretLocator = nullptr;
    std::unique_ptr<FocusPointLocator> focusPointLocator = nullptr;
    // Whether the screen is locked: nothing is recorded or pasted then.
    std::unique_ptr<LoginSessionWatcher> loginSession;
    // The window the user works in, which the tray popup follows to close; may be null.
    std::unique_ptr<ActiveWindowWatcher> activeWindows = nullptr;
    // A click outside Lumo's windows or Esc, which close the tray popup; may be null.
    std::unique_ptr<PopupDismissWatcher> popupDismissals = nullptr;
    // The window that holds the keyboard, Lumo's own included, where every window Lumo shows takes the
    // keyboard (a Wayland desktop gives it the tray popup too): a reinsert from the popup waits for the
    // window the user was in to have it back. Null where the desktop does not tell.
    std::shared_ptr<ActiveWindowWatcher> keyboardHolder = nullptr;
    // Cheap, quiet and asked often: at every reload, and each time a window shows the answer.
    std::function<KeyboardAccess()> keyboardAccess;
    // Whether translucent windows are drawn as such; asked each time the HUD appears.
    std::function<bool()> compositorRunning;
    // The dictation and cancel keys as the desktop hands them over; null where Lumo listens itself.
    std::unique_ptr<DesktopShortcuts> dictationShortcuts = nullptr;
    // Where the HUD shows when the desktop keeps other windows from floating unfocused (none shows there
    // without it: a window would take the keyboard); null: in a window.
    std::unique_ptr<OverlaySurface> hudOverlay = nullptr;
    // The texts that speak of this desktop's keys.
    DesktopWording wording;
};
