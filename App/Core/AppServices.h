#pragma once

#include "Platform/DesktopServices.h"
#include "Flow/PendingDictationHistoryStore.h"
#include "HUD/RecordingHUDWindowController.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoSettingsStore.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Platform/ClipboardPaster.h"
#include "Platform/FocusPointLocator.h"
#include "Platform/LoginSessionWatcher.h"
#include "Platform/TextCaretLocator.h"

#include <memory>

// The long-lived components the application state is stored in and shown through. Not observable: windows
// read AppState, and only the core's own classes reach these.
struct AppServices {
    LumoSettingsStore settingsStore;
    LumoKeychainCredentialStore credentialStore;
    // Replaced at every settings reload, so a changed history limit applies to the next write.
    DictationHistoryStore historyStore;
    std::unique_ptr<TextCaretLocator> caretLocator;
    std::unique_ptr<FocusPointLocator> focusPointLocator;
    std::unique_ptr<RecordingHUDWindowController> hudController;
    DesktopServices desktop;
    // The one way text reaches the cursor: dictations and re-insertions from the history.
    std::unique_ptr<ClipboardPaster> paster;
    // Finished dictations waiting for their insertion status.
    PendingDictationHistoryStore pendingHistory;
    // Whether the screen is locked: nothing is recorded or pasted then.
    std::unique_ptr<LoginSessionWatcher> loginSession;
};
