#pragma once

#include "Foundation/LumoError.h"

#include <QString>

// A language model that cannot be set up for a mode: its key is missing, or its custom endpoint is gone. The
// description is the mode outcome's failure text; the dictation then inserts the raw transcript.
class LLMConfigurationError : public LumoError {
public:
    enum class Kind { missingAPIKey, unknownCustomEndpoint };

    // `provider` is the credential provider's case name ("openAI").
    static LLMConfigurationError missingAPIKey(QString provider);
    static LLMConfigurationError unknownCustomEndpoint();

    Kind kind() const { return m_kind; }
    const QString& provider() const { return m_provider; }
    QString description() const override;

private:
    LLMConfigurationError(Kind kind, QString provider);
    Kind m_kind;
    QString m_provider;
};
