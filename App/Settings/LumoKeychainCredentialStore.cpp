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

// The question is numbered as the call is made, and handed to the questions' thread in the same order; what
// the keyring answers is remembered there, with that number.
QCoro::Task<std::optional<QString>> read(QString service, QString account)
{
    auto work = [service, account, ticket = presence().ask()] {
        const std::optional<QByteArray> bytes = keychainCall([&] { return Keyring::read(service, account); });
        presence().remember(service, account, bytes.has_value(), ticket);
        return bytes;
    };
    const std::optional<QByteArray> bytes = co_await runOffThread(std::move(work), &presence().questions());
    co_return bytes ? decodedUtf8(*bytes) : std::nullopt;
}

QCoro::Task<void> write(QString service, QString account, QString value)
{
    auto work = [service, account, value, ticket = presence().ask()] {
        keychainCall([&] {
            if (value.isEmpty()) {
                Keyring::remove(service, account);
            } else {
                Keyring::write(service, account, value.toUtf8());
            }
        });
        presence().remember(service, account, !value.isEmpty(), ticket);
    };
    co_await runOffThread(std::move(work), &presence().questions());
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

QCoro::Task<std::optional<QString>>
LumoKeychainCredentialStore::readCredential(LumoCredentialProvider provider) const
{
    return readCredential(LumoCredentialProviders::account(provider));
}

QCoro::Task<std::optional<QString>> LumoKeychainCredentialStore::readCredential(QString account) const
{
    return read(m_service, std::move(account));
}

QCoro::Task<void> LumoKeychainCredentialStore::saveCredential(QString value,
                                                              LumoCredentialProvider provider) const
{
    return write(m_service, LumoCredentialProviders::account(provider), std::move(value));
}

bool LumoKeychainCredentialStore::hasCredential(LumoCredentialProvider provider) const
{
    return hasCredential(LumoCredentialProviders::account(provider));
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
