#pragma once

#include "Foundation/LumoError.h"
#include "Platform/Keyring.h"

#include <QString>

// A language model that cannot be set up for a mode: its key is missing, or cannot be read because the
// keyring cannot be reached, or its custom endpoint is gone. The description is the mode outcome's failure
// text; the dictation then inserts the raw transcript.
class LLMConfigurationError : public LumoError {
public:
    enum class Kind { missingAPIKey, keyringUnreachable, unknownCustomEndpoint };

    // `provider` is the credential provider's case name ("openAI").
    static LLMConfigurationError missingAPIKey(QString provider);
    // The keyring did not answer (KeyringError::Kind::notAnswering) or there is no session bus to reach it
    // on (noSessionBus), and no key stood in for it.
    static LLMConfigurationError keyringUnreachable(QString provider, KeyringError::Kind why);
    static LLMConfigurationError unknownCustomEndpoint();

    Kind kind() const { return m_kind; }
    const QString& provider() const { return m_provider; }
    QString description() const override;

private:
    LLMConfigurationError(Kind kind, QString provider, KeyringError::Kind why = KeyringError::Kind::failed);
    Kind m_kind;
    QString m_provider;
    KeyringError::Kind m_why;
};
