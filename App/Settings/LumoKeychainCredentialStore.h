#pragma once

#include "Settings/LumoCredentialProvider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <optional>

// API keys in the desktop keyring, one item per key: attributes "service" (the store's) and "account" (the
// key's holder). Nothing is ever written anywhere else, whatever the keyring answers.
//
// Whether a key is present is remembered per service and account for the whole process (CredentialPresence),
// so every store value with the same service sees the saves and deletes of the others without asking the
// keyring again, and hasCredential() never waits on the keyring. The other calls wait for the keyring at
// most its answer limit (Keyring); the main thread reads through readCredential(), which waits on a thread
// of the pool instead.
class LumoKeychainCredentialStore {
public:
    explicit LumoKeychainCredentialStore(QString service = defaultService());

    static QString defaultService();
    // The account of a user-defined server's key: "custom-endpoint.<UUID in upper case>.api-key".
    static QString customEndpointAccount(const QUuid& endpointID);

    const QString& service() const { return m_service; }

    // Reads, saves and deletes may throw LumoKeychainError. A save stores the value exactly as given (callers
    // trim); the empty text removes the key.
    std::optional<QString> credential(LumoCredentialProvider provider) const;
    void saveCredential(const QString& value, LumoCredentialProvider provider);
    void deleteCredential(LumoCredentialProvider provider);
    // Whether a key is stored, answered from memory after the first question; never throws: a keyring that
    // does not answer counts as no key.
    bool hasCredential(LumoCredentialProvider provider) const;

    // The key stored under an explicit account; text that is not valid UTF-8 counts as no key.
    std::optional<QString> credential(const QString& account) const;
    // The same read, awaited: the keyring is asked off the calling thread. Throws LumoKeychainError.
    [[nodiscard]] QCoro::Task<std::optional<QString>> readCredential(QString account) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> readCredential(LumoCredentialProvider provider) const;
    void saveCredential(const QString& value, const QString& account);
    void deleteCredential(const QString& account);
    // From memory; an account not asked about yet counts as no key while the keyring is asked in the
    // background.
    bool hasCredential(const QString& account) const;

private:
    QString m_service;
};
