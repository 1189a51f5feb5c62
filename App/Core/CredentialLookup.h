#pragma once

#include "Settings/LumoCredentialProvider.h"

#include <QString>

#include <optional>

// Where an API key is looked for: the provider's keyring item when it holds a value, else its environment
// variable (the process environment, then the .env files). Keys are used exactly as found.
namespace CredentialLookup {
// The engines' lookup, given what the provider's keyring item held (`stored`, read by the caller: a keyring
// that fails the read ends the lookup there with LumoKeychainError); no key anywhere throws EnvError::notSet.
QString engineKey(const std::optional<QString>& stored, LumoCredentialProvider provider);
} // namespace CredentialLookup
