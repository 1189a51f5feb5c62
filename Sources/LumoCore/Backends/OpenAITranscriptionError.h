#pragma once

#include "Foundation/LumoError.h"

#include <optional>

// Failures of the OpenAI upload engine and of the OpenAI realtime engine, which falls back to the upload.
// Two cases are never raised: invalidResponse (the shared HTTP client throws TransportError for a reply that
// is not HTTP) and encodingFailed (every message we send is valid UTF-8). They stay because the failure
// classifier's table (APIFailureReason's switch and its test's list of errors that are no provider failure)
// names them.
class OpenAITranscriptionError : public LumoError {
public:
    enum class Kind {
        httpError,
        unsupportedAudio,
        realtimeServerError,
        realtimeConnectionRejected,
        invalidResponse,
        encodingFailed,
    };

    static OpenAITranscriptionError httpError(int status, QString body);
    static OpenAITranscriptionError unsupportedAudio(QString reason);
    static OpenAITranscriptionError realtimeServerError(QString type, QString message);
    static OpenAITranscriptionError realtimeConnectionRejected(QString modelID, std::optional<int> status,
                                                               std::optional<QString> closeReason);
    static OpenAITranscriptionError invalidResponse();
    static OpenAITranscriptionError encodingFailed();

    Kind kind() const { return m_kind; }
    // httpError: always; realtimeConnectionRejected: when the upgrade surfaced one.
    std::optional<int> status() const { return m_status; }
    const QString& body() const { return m_text; }                         // httpError
    const QString& reason() const { return m_text; }                       // unsupportedAudio
    const QString& type() const { return m_text; }                         // realtimeServerError
    QString message() const { return m_detail.value_or(QString()); }       // realtimeServerError
    const QString& modelID() const { return m_text; }                      // realtimeConnectionRejected
    const std::optional<QString>& closeReason() const { return m_detail; } // realtimeConnectionRejected

    QString description() const override;

private:
    OpenAITranscriptionError(Kind kind, std::optional<int> status, QString text,
                             std::optional<QString> detail);
    Kind m_kind;
    std::optional<int> m_status;
    QString m_text;
    std::optional<QString> m_detail;
};
