#pragma once

#include "Foundation/DiagnosticSink.h"
#include "Network/WebSocketTimeouts.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QUrl>

// Transcribes over one realtime WebSocket per call, sending each chunk as soon as the next one has arrived so
// that the last message can carry the commit. The key goes in a request header, never in the address.
class ScribeRealtimeBackend final : public SpeechToTextBackend {
public:
    struct Configuration {
        QString apiKey;
        QUrl baseURL;
        QString modelID;
        qint64 chunkMilliseconds = 200;
        DiagnosticSink diagnosticLog;
        WebSocketTimeouts socketTimeouts{}; // the upgrade's and the open socket's silence, 60 seconds each
    };

    explicit ScribeRealtimeBackend(Configuration configuration);

    QString id() const override;
    QString displayName() const override;
    QString shortName() const override;
    SpeechToTextBackendCapabilities capabilities() const override;
    QCoro::Task<TranscriptionResult> transcribe(SpeechToTextRequest request,
                                                CancellationToken token = {}) const override;
    // Transcribes a recording on disk, cut into chunks of chunkMilliseconds; no key terms are sent for files.
    [[nodiscard]] QCoro::Task<TranscriptionResult> transcribe(QUrl audio, std::optional<QString> language,
                                                              CancellationToken token = {}) const;

    // The socket address for a call; exposed so the query's order and contents can be checked.
    static QUrl socketURL(const QUrl& baseURL, const QString& modelID, const std::optional<QString>& language,
                          const QStringList& keyterms);

private:
    Configuration m_configuration;
};
