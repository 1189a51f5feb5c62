#pragma once

#include "Foundation/DiagnosticSink.h"
#include "Network/WebSocketTimeouts.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QUrl>

// Transcribes over one realtime WebSocket per call: the whole recording is collected first, then sent in
// resampled 24 kHz chunks, padded, committed, and the completed transcript awaited. When the socket run fails
// the same audio is uploaded once to the batch engine instead, unless the caller gave up (cancel or
// time-out).
class OpenAIRealtimeWhisperBackend final : public SpeechToTextBackend {
public:
    struct Configuration {
        QString apiKey;
        QUrl baseURL; // the socket root ("wss")
        QString modelID;
        qint64 chunkMilliseconds = 200;
        DiagnosticSink diagnosticLog;
        QUrl fallbackBaseURL = defaultFallbackBaseURL(); // the upload root ("https")
        WebSocketTimeouts socketTimeouts{}; // the upgrade's and the open socket's silence, 60 seconds each
    };

    // The API root of the upload engine, which the fallback upload uses.
    static QUrl defaultFallbackBaseURL();

    explicit OpenAIRealtimeWhisperBackend(Configuration configuration);

    QString id() const override;
    QString displayName() const override;
    QString shortName() const override;
    SpeechToTextBackendCapabilities capabilities() const override;
    QCoro::Task<TranscriptionResult> transcribe(SpeechToTextRequest request,
                                                CancellationToken token = {}) const override;
    // Transcribes a recording on disk; its fallback uploads the file itself, without a prompt.
    [[nodiscard]] QCoro::Task<TranscriptionResult> transcribe(QUrl audio, std::optional<QString> language,
                                                              CancellationToken token = {}) const;

private:
    Configuration m_configuration;
};
