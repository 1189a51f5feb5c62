#include "Core/CredentialLookup.h"

#include "EnvLoader.h"

namespace {
const QString& variableOf(LumoCredentialProvider provider)
{
    return LumoCredentialProviders::facts(provider).environmentVariable;
}
} // namespace

QCoro::Task<CredentialLookup::Stored> CredentialLookup::readStored(LumoKeychainCredentialStore store,
                                                                   LumoCredentialProvider provider)
{
    Stored stored;
    try {
        stored = co_await store.readCredential(provider);
    } catch (const LumoKeychainError& error) {
        stored = error;
    }
    co_return stored;
}

QString CredentialLookup::key(const Stored& stored, LumoCredentialProvider provider)
{
    if (const auto* value = std::get_if<std::optional<QString>>(&stored);
        value && *value && !(*value)->isEmpty()) {
        return **value;
    }
    try {
        return EnvLoader::resolveForApp(variableOf(provider));
    } catch (const EnvError&) {
        if (const auto* error = std::get_if<LumoKeychainError>(&stored)) {
            throw *error;
        }
        throw;
    }
}

bool CredentialLookup::isAvailable(bool stored, LumoCredentialProvider provider)
{
    if (stored) {
        return true;
    }
    try {
        return !EnvLoader::resolveForApp(variableOf(provider)).isEmpty();
    } catch (const LumoError&) {
        return false;
    }
}

bool CredentialLookup::unreadable(const Stored& stored)
{
    return std::holds_alternative<LumoKeychainError>(stored);
}
