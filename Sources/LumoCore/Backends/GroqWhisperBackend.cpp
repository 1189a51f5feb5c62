#include "Backends/GroqWhisperBackend.h"

#include "Backends/Upload/BatchUpload.h"
#include "Backends/Upload/WhisperStyleUpload.h"

#include <QLocale>

#include <cmath>

GroqWhisperBackend::GroqWhisperBackend(QString apiKey, QUrl baseURL, QString modelID, double temperature)
    : m_name(QStringLiteral("groq-whisper-large-v3"))
    , m_target(whisperStyleTarget(baseURL, apiKey,
                                  {{QStringLiteral("model"), modelID},
                                   {QStringLiteral("temperature"), formatTemperature(temperature)},
                                   {QStringLiteral("response_format"), QStringLiteral("verbose_json")}}))
{
}

QString GroqWhisperBackend::id() const
{
    return m_name;
}

QString GroqWhisperBackend::displayName() const
{
    return QStringLiteral("Groq Whisper Large v3");
}

QString GroqWhisperBackend::shortName() const
{
    return QStringLiteral("Groq Whisper");
}

SpeechToTextBackendCapabilities GroqWhisperBackend::capabilities() const
{
    return {.supportsFileTranscription = true,
            .supportsStreamingTranscription = false,
            .supportsLanguageHints = true,
            .supportsTimestamps = true,
            .runsLocally = false,
            .requiresNetwork = true,
            .requiredCredentialKeys = {QStringLiteral("GROQ_API_KEY")},
            .supportedSampleRates = {16000}};
}

QCoro::Task<TranscriptionResult> GroqWhisperBackend::transcribe(SpeechToTextRequest request,
                                                                CancellationToken token) const
{
    WhisperStyleStreamRules rules{m_name, QStringLiteral("Groq Whisper"), QStringLiteral("lumo-groq-"),
                                  std::make_exception_ptr(GroqWhisperError::unsupportedAudio(
                                      QStringLiteral("recorded audio is empty")))};
    return transcribeWhisperStyle(*this, std::move(request), std::move(rules), std::move(token));
}

QCoro::Task<TranscriptionResult> GroqWhisperBackend::transcribe(BatchUploadAudio audio,
                                                                std::optional<QString> language,
                                                                std::optional<QString> prompt,
                                                                CancellationToken token) const
{
    BatchUpload upload = whisperStyleUpload(m_target, std::move(audio), language, prompt);
    return uploadWhisperStyle<GroqWhisperError>(std::move(upload), m_name, std::move(token));
}

QString GroqWhisperBackend::formatTemperature(double temperature)
{
    // Whole numbers go without a fraction ("0", not "0.0"); others in the shortest text that reads back as
    // the same double. Infinite and NaN values come out as "inf" and "nan", which the provider refuses.
    if (std::isfinite(temperature) && temperature == std::floor(temperature)) {
        return QString::number(temperature, 'f', 0);
    }
    return QString::number(temperature, 'g', QLocale::FloatingPointShortest);
}
