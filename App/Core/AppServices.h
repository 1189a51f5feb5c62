#pragma once

#include "HUD/RecordingHUDWindowController.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoSettingsStore.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Platform/FocusPointLocator.h"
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
};
