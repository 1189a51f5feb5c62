#pragma once

#include "Foundation/LumoError.h"

// Failures of the Groq Whisper engine. invalidResponse is never raised: the shared HTTP client throws
// TransportError for a reply that is not HTTP. It stays because the failure classifier's list of errors that
// are no provider failure (APIFailureReason and its test table) names it.
class GroqWhisperError : public LumoError {
public:
    enum class Kind { httpError, unsupportedAudio, invalidResponse };

    static GroqWhisperError httpError(int status, QString body);
    static GroqWhisperError unsupportedAudio(QString reason);
    static GroqWhisperError invalidResponse();

    Kind kind() const { return m_kind; }
    int status() const { return m_status; }
    const QString& body() const { return m_text; }
    const QString& reason() const { return m_text; }
    QString description() const override;

private:
    GroqWhisperError(Kind kind, int status, QString text);
    Kind m_kind;
    int m_status = 0;
    QString m_text;
};
