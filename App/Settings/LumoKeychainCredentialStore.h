#pragma once

#include "Settings/LumoCredentialProvider.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QUuid>

#include <optional>

// API keys in the desktop keyring, one item per key: attributes "service" (the store's) and "account" (the
// key's holder). Nothing is ever written anywhere else, whatever the keyring answers.
//
// Reads, saves and deletes are awaited on the main thread: the keyring is asked off it, and may take its
// whole answer limit (Keyring). They reach the keyring one at a time, in the order they were asked
// (CredentialPresence::questions), so a read asked after a save finds what the save stored.
//
// Whether a key is present is remembered per service and account for the whole process (CredentialPresence),
// so every store value with the same service sees the saves and deletes of the others without asking the
// keyring again, and hasCredential() never waits on the keyring.
class LumoKeychainCredentialStore {
public:
    explicit LumoKeychainCredentialStore(QString service = defaultService());

    static QString defaultService();
    // The account of a user-defined server's key: "custom-endpoint.<UUID in upper case>.api-key".
    static QString customEndpointAccount(const QUuid& endpointID);

    const QString& service() const { return m_service; }

    // The key stored under the account; none without an item, and text that is not valid UTF-8 counts as
    // no key. Throws LumoKeychainError.
    [[nodiscard]] QCoro::Task<std::optional<QString>> readCredential(QString account) const;
    [[nodiscard]] QCoro::Task<std::optional<QString>> readCredential(LumoCredentialProvider provider) const;
    // Stores the value exactly as given (callers trim); the empty text removes the key. Throws
    // LumoKeychainError: a keyring that did not answer in time may still carry the request out once it
    // answers again.
    [[nodiscard]] QCoro::Task<void> saveCredential(QString value, LumoCredentialProvider provider) const;

    // Whether a key is stored, answered from memory after the first question; never throws: a keyring that
    // does not answer counts as no key. An account not asked about yet counts as no key while the keyring is
    // asked in the background.
    bool hasCredential(LumoCredentialProvider provider) const;
    bool hasCredential(const QString& account) const;

private:
    QString m_service;
};
