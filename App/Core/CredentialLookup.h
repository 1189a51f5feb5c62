#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoKeychainError.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <optional>
#include <variant>

// Where an API key is found, the one rule for every place that needs a key or shows whether there is one
// (the engines, the language models, the settings window's key rows, the guide, the readiness of a mode):
// the provider's keyring item when it holds a value, else its environment variable (the process environment,
// then the .env files). A keyring that cannot be read (it refused, did not answer, or there is no session
// bus) is passed over like one without the key: a key in the environment is one the user gave Lumo too, and
// a keyring that hangs or waits to be unlocked is when it helps most. Only when the environment has no key
// either is the keyring's failure what the lookup reports, so that a key the keyring may well hold is never
// said to be missing. Keys are used exactly as found.
namespace CredentialLookup {
// What the keyring answered for the provider's item: its text (none: no item), or why it could not be read.
using Stored = std::variant<std::optional<QString>, LumoKeychainError>;

// Reads the provider's item, awaited off the main thread; never throws.
[[nodiscard]] QCoro::Task<Stored> readStored(LumoKeychainCredentialStore store,
                                             LumoCredentialProvider provider);
// The key, given what the keyring answered. Throws the keyring's LumoKeychainError when it could not be read
// and the environment holds no key, and EnvError::notSet when neither holds one.
QString key(const Stored& stored, LumoCredentialProvider provider);
// Whether a key is there, for whoever draws: `stored` says whether the keyring holds one as far as is known
// without asking it (the remembered presence, or a key field that mirrors the item); else the environment.
bool isAvailable(bool stored, LumoCredentialProvider provider);
// Whether the keyring's answer was that it could not be read.
bool unreadable(const Stored& stored);
} // namespace CredentialLookup
