#include "Core/CredentialLookup.h"

#include "Settings/LumoKeychainCredentialStore.h"

#include "EnvLoader.h"

QString CredentialLookup::engineKey(const LumoKeychainCredentialStore& store, LumoCredentialProvider provider)
{
    const std::optional<QString> stored = store.credential(provider);
    if (stored && !stored->isEmpty()) {
        return *stored;
    }
    return EnvLoader::resolveForApp(LumoCredentialProviders::facts(provider).environmentVariable);
}
