#include "Backends/OpenAIAudioTranscriptionBackend.h"

#include "Backends/Upload/BatchUpload.h"
#include "Backends/Upload/WhisperStyleUpload.h"

OpenAIAudioTranscriptionBackend::OpenAIAudioTranscriptionBackend(QString apiKey, QUrl baseURL,
                                                                 QString modelID, QString displayName)
    : m_name(QStringLiteral("openai-") + modelID)
    , m_modelID(modelID)
    , m_displayName(std::move(displayName))
    , m_target(whisperStyleTarget(
          baseURL, apiKey,
          {{QStringLiteral("model"), modelID}, {QStringLiteral("response_format"), QStringLiteral("json")}}))
{
}

QString OpenAIAudioTranscriptionBackend::id() const
{
    return m_name;
}

QString OpenAIAudioTranscriptionBackend::displayName() const
{
    return m_displayName;
}

QString OpenAIAudioTranscriptionBackend::shortName() const
{
    return m_modelID.contains(QStringLiteral("mini"), Qt::CaseInsensitive) ? QStringLiteral("OpenAI 4o-mini")
                                                                           : QStringLiteral("OpenAI 4o");
}

SpeechToTextBackendCapabilities OpenAIAudioTranscriptionBackend::capabilities() const
{
    return {.supportsFileTranscription = true,
            .supportsStreamingTranscription = false,
            .supportsLanguageHints = true,
            .supportsTimestamps = false,
            .runsLocally = false,
            .requiresNetwork = true,
            .requiredCredentialKeys = {QStringLiteral("OPENAI_API_KEY")},
            .supportedSampleRates = {16000}};
}

QCoro::Task<TranscriptionResult> OpenAIAudioTranscriptionBackend::transcribe(SpeechToTextRequest request,
                                                                             CancellationToken token) const
{
    WhisperStyleStreamRules rules{m_name, QStringLiteral("OpenAI transcription"),
                                  QStringLiteral("lumo-openai-"),
                                  std::make_exception_ptr(OpenAITranscriptionError::unsupportedAudio(
                                      QStringLiteral("recorded audio is empty")))};
    return transcribeWhisperStyle(*this, std::move(request), std::move(rules), std::move(token));
}

QCoro::Task<TranscriptionResult> OpenAIAudioTranscriptionBackend::transcribe(BatchUploadAudio audio,
                                                                             std::optional<QString> language,
                                                                             std::optional<QString> prompt,
                                                                             CancellationToken token) const
{
    BatchUpload upload = whisperStyleUpload(m_target, std::move(audio), language, prompt);
    return uploadWhisperStyle<OpenAITranscriptionError>(std::move(upload), m_name, std::move(token));
}
