#include "Core/CredentialLookup.h"

#include "EnvLoader.h"

QString CredentialLookup::engineKey(const std::optional<QString>& stored, LumoCredentialProvider provider)
{
    if (stored && !stored->isEmpty()) {
        return *stored;
    }
    return EnvLoader::resolveForApp(LumoCredentialProviders::facts(provider).environmentVariable);
}
