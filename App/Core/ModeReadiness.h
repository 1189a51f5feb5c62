#pragma once

#include "Settings/LumoCredentialProvider.h"

#include "Intelligence/DictationMode.h"

#include <QCoro/QCoroTask>

class AppState;
class LumoKeychainCredentialStore;

// Whether a dictation mode can run now. The menu and the dashboard ask while they draw, so nothing here waits
// on the keyring: key presence comes from the credential store's memory, which refreshKeyPresence() renews
// from the keyring at start and whenever the credentials change.
class ModeReadiness {
public:
    ModeReadiness(const AppState& state, LumoKeychainCredentialStore& credentialStore);

    // A raw mode always is. Otherwise its own model, else the default model, decides: a cloud provider needs
    // a key (keyring or environment), Ollama must not have failed its last probe, a custom endpoint must
    // still exist, a command-line tool must be installed (looked up afresh on every call).
    bool isModeReady(const DictationMode& mode) const;
    // A key in the keyring's remembered presence, else one in the environment (CredentialLookup).
    bool hasLLMKey(LumoCredentialProvider provider) const;

    // Asks the keyring which keys exist, for every provider, on the keyring's own thread.
    [[nodiscard]] QCoro::Task<void> refreshKeyPresence();

private:
    const AppState& m_state;
    LumoKeychainCredentialStore& m_credentialStore;
};
