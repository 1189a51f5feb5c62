#pragma once

#include "HUD/RecordingHUDWindowController.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoSettingsStore.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Platform/DesktopServices.h"

#include <memory>

// The long-lived components the application state is stored in and shown through. Not observable, and private
// to the application's root (AppCore) and the classes it hands them to: windows read AppState and ask the
// Application.
struct AppServices {
    LumoSettingsStore settingsStore;
    LumoKeychainCredentialStore credentialStore;
    // Replaced at every settings reload, so a changed history limit applies to the next write.
    DictationHistoryStore historyStore;
    DesktopServices desktop;
    std::unique_ptr<RecordingHUDWindowController> hudController;
};
