#include "Settings/LumoKeychainCredentialStore.h"

#include "Settings/CredentialPresence.h"
#include "Settings/LumoKeychainError.h"

#include "Foundation/OffThread.h"
#include "Foundation/UuidText.h"
#include "Platform/Keyring.h"

#include <QStringDecoder>

namespace {

CredentialPresence& presence()
{
    return CredentialPresence::instance();
}

// Runs a keyring call and turns its failure into the store's error.
template <typename Call> auto keychainCall(Call call)
{
    try {
        return call();
    } catch (const KeyringError& error) {
        throw LumoKeychainError(error.description(), error.kind());
    }
}

std::optional<QString> decodedUtf8(const QByteArray& bytes)
{
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

} // namespace

LumoKeychainCredentialStore::LumoKeychainCredentialStore(QString service)
    : m_service(std::move(service))
{
}

QString LumoKeychainCredentialStore::defaultService()
{
    return QStringLiteral("dk.tesk.lumo.credentials");
}

QString LumoKeychainCredentialStore::customEndpointAccount(const QUuid& endpointID)
{
    return QStringLiteral("custom-endpoint.%1.api-key").arg(UuidText::write(endpointID));
}

std::optional<QString> LumoKeychainCredentialStore::credential(LumoCredentialProvider provider) const
{
    return credential(LumoCredentialProviders::account(provider));
}

void LumoKeychainCredentialStore::saveCredential(const QString& value, LumoCredentialProvider provider)
{
    saveCredential(value, LumoCredentialProviders::account(provider));
}

void LumoKeychainCredentialStore::deleteCredential(LumoCredentialProvider provider)
{
    deleteCredential(LumoCredentialProviders::account(provider));
}

bool LumoKeychainCredentialStore::hasCredential(LumoCredentialProvider provider) const
{
    return hasCredential(LumoCredentialProviders::account(provider));
}

std::optional<QString> LumoKeychainCredentialStore::credential(const QString& account) const
{
    const auto bytes = keychainCall([&] { return Keyring::read(m_service, account); });
    presence().remember(m_service, account, bytes.has_value());
    if (!bytes) {
        return std::nullopt;
    }
    return decodedUtf8(*bytes);
}

QCoro::Task<std::optional<QString>> LumoKeychainCredentialStore::readCredential(QString account) const
{
    // A copy of the store goes to the pool: the keyring may take its whole answer limit.
    return runOffThread([store = *this, account = std::move(account)] { return store.credential(account); });
}

QCoro::Task<std::optional<QString>>
LumoKeychainCredentialStore::readCredential(LumoCredentialProvider provider) const
{
    return readCredential(LumoCredentialProviders::account(provider));
}

void LumoKeychainCredentialStore::saveCredential(const QString& value, const QString& account)
{
    if (value.isEmpty()) {
        deleteCredential(account);
        return;
    }
    keychainCall([&] { Keyring::write(m_service, account, value.toUtf8()); });
    presence().remember(m_service, account, true);
}

void LumoKeychainCredentialStore::deleteCredential(const QString& account)
{
    keychainCall([&] { return Keyring::remove(m_service, account); });
    presence().remember(m_service, account, false);
}

bool LumoKeychainCredentialStore::hasCredential(const QString& account) const
{
    if (const auto known = presence().lookup(m_service, account)) {
        return *known;
    }
    // Unknown until the keyring answers; whoever shows readiness hears of the answer through
    // CredentialPresence::changed().
    presence().refreshInBackground(m_service, account);
    return false;
}
