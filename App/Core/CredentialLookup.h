#pragma once

#include "Settings/LumoCredentialProvider.h"

#include <QString>

class LumoKeychainCredentialStore;

// Where an API key is looked for: the provider's keyring item when it holds a value, else its environment
// variable (the process environment, then the .env files). Keys are used exactly as found.
namespace CredentialLookup {
// The engines' lookup: a keyring that fails the read ends it with LumoKeychainError (the environment is not
// asked then); no key anywhere throws EnvError::notSet.
QString engineKey(const LumoKeychainCredentialStore& store, LumoCredentialProvider provider);
} // namespace CredentialLookup
