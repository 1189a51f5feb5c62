#pragma once

#include "Foundation/LumoError.h"
#include "Platform/Keyring.h"

#include <QString>

// The keyring refused or failed a call. The status is the keyring's own text; screens show their own wording
// and treat a failed read like a missing key, so this text is only for the diagnostics log. `kind` tells a
// keyring that could not be reached (it did not answer, or there is no session bus) from one that refused.
class LumoKeychainError : public LumoError {
public:
    explicit LumoKeychainError(QString status, KeyringError::Kind kind = KeyringError::Kind::failed);

    const QString& status() const { return m_status; }
    KeyringError::Kind kind() const { return m_kind; }
    QString description() const override { return m_status; }

    friend bool operator==(const LumoKeychainError& a, const LumoKeychainError& b)
    {
        return a.m_status == b.m_status;
    }

private:
    QString m_status;
    KeyringError::Kind m_kind;
};
