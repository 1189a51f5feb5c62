#pragma once

#include "Backends/OpenAITranscriptionError.h"
#include "Backends/Upload/BatchUpload.h"
#include "Backends/Upload/WhisperStyleUpload.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QUrl>

// Uploads a whole recording in one multipart POST to OpenAI's transcription endpoint. Serves the two OpenAI
// upload choices, the realtime engine's fallback and the OpenAI key check; `baseURL` is the API root.
class OpenAIAudioTranscriptionBackend : public SpeechToTextBackend {
public:
    OpenAIAudioTranscriptionBackend(QString apiKey, QUrl baseURL, QString modelID, QString displayName);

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
    QString m_name;
    QString m_modelID;
    QString m_displayName;
    WhisperStyleTarget m_target;
};
