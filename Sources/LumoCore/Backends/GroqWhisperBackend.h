#pragma once

#include "Backends/GroqWhisperError.h"
#include "Backends/Upload/BatchUpload.h"
#include "Backends/Upload/WhisperStyleUpload.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QUrl>

// Uploads one recording as a WAV file to Groq's OpenAI-compatible transcription endpoint and waits for the
// whole transcript. `baseURL` is the API root including its "/openai" prefix.
class GroqWhisperBackend : public SpeechToTextBackend {
public:
    GroqWhisperBackend(QString apiKey, QUrl baseURL, QString modelID, double temperature);

    QString id() const override;
    QString displayName() const override;
    QString shortName() const override;
    SpeechToTextBackendCapabilities capabilities() const override;

    [[nodiscard]] QCoro::Task<TranscriptionResult> transcribe(SpeechToTextRequest request,
                                                              CancellationToken token = {}) const override;
    // The upload of one audio file (never removed) or recording.
    [[nodiscard]] QCoro::Task<TranscriptionResult> transcribe(BatchUploadAudio audio,
                                                              std::optional<QString> language,
                                                              std::optional<QString> prompt = std::nullopt,
                                                              CancellationToken token = {}) const;

private:
    static QString formatTemperature(double temperature);

    QString m_name;
    WhisperStyleTarget m_target;
};
