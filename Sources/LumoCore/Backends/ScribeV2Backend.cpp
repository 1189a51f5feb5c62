#include "Backends/ScribeV2Backend.h"

#include "AnswerTooLargeError.h"
#include "Backends/Upload/BatchUpload.h"
#include "Foundation/Json.h"
#include "Foundation/UrlPath.h"
#include "SpeechToText/SpeechToTextBackendError.h"

namespace {
TranscriptionResult readScribeReply(const BatchUploadReply& reply, const QString& backend)
{
    const QJsonObject object = Json::parseObject(reply.response.body);
    TranscriptionResult result;
    result.text = Json::string(object, QStringLiteral("text"));
    AnswerTooLargeError::checkTranscript(result.text);
    result.detectedLanguage = Json::optionalString(object, QStringLiteral("language_code"));
    result.languageConfidence = Json::optionalNumber(object, QStringLiteral("language_probability"));
    result.audioDurationSeconds = Json::optionalNumber(object, QStringLiteral("audio_duration_secs"));
    result.elapsedSeconds = reply.elapsedSeconds;
    result.backend = backend;
    result.rawJSON = reply.response.body;
    return result;
}
} // namespace

ScribeV2Backend::ScribeV2Backend(QString apiKey, QUrl baseURL, QString modelID, bool noVerbatim,
                                 bool tagAudioEvents, bool diarize)
    : m_name(QStringLiteral("scribe-v2"))
    , m_apiKey(std::move(apiKey))
    , m_baseURL(std::move(baseURL))
    , m_modelID(std::move(modelID))
    , m_noVerbatim(noVerbatim)
    , m_tagAudioEvents(tagAudioEvents)
    , m_diarize(diarize)
{
}

QString ScribeV2Backend::id() const
{
    return m_name;
}

QString ScribeV2Backend::displayName() const
{
    return QStringLiteral("ElevenLabs Scribe v2");
}

QString ScribeV2Backend::shortName() const
{
    return QStringLiteral("ElevenLabs Scribe");
}

SpeechToTextBackendCapabilities ScribeV2Backend::capabilities() const
{
    return {.supportsFileTranscription = true,
            .supportsStreamingTranscription = false,
            .supportsLanguageHints = true,
            .supportsTimestamps = true,
            .runsLocally = false,
            .requiresNetwork = true,
            .requiredCredentialKeys = {QStringLiteral("ELEVENLABS_API_KEY")},
            .supportedSampleRates = {}};
}

QCoro::Task<TranscriptionResult> ScribeV2Backend::transcribe(SpeechToTextRequest request,
                                                             CancellationToken token) const
{
    return transcribeRequest(*this, std::move(request), std::move(token));
}

QCoro::Task<TranscriptionResult>
ScribeV2Backend::transcribeRequest(ScribeV2Backend self, SpeechToTextRequest request, CancellationToken token)
{
    const auto* file = request.audio.asFile();
    if (!file) {
        throw SpeechToTextBackendError::unsupportedAudio(
            self.m_name, QStringLiteral("Scribe v2 batch transcription accepts file audio only."));
    }
    const QUrl url = file->url;
    const std::optional<QString> language = request.languageCode;
    co_return co_await self.transcribe(url, language, token);
}

QCoro::Task<TranscriptionResult> ScribeV2Backend::transcribe(QUrl audio, std::optional<QString> language,
                                                             CancellationToken token) const
{
    const auto flag = [](bool on) { return on ? QStringLiteral("true") : QStringLiteral("false"); };
    BatchUpload upload;
    upload.url = appendingPath(m_baseURL, QStringLiteral("v1/speech-to-text"));
    upload.credentials = {{"xi-api-key", m_apiKey.toUtf8()}};
    upload.fields = {{QStringLiteral("model_id"), m_modelID}};
    if (language) {
        upload.fields.append({QStringLiteral("language_code"), *language});
    }
    upload.fields.append({QStringLiteral("tag_audio_events"), flag(m_tagAudioEvents)});
    upload.fields.append({QStringLiteral("timestamps_granularity"), QStringLiteral("word")});
    if (m_diarize) {
        upload.fields.append({QStringLiteral("diarize"), flag(true)});
    }
    if (m_noVerbatim) {
        upload.fields.append({QStringLiteral("no_verbatim"), flag(true)});
    }
    upload.audio = BatchUploadAudio(audio);
    // Scribe gets the file's own name, even an empty one.
    upload.audio.fileName = audio.fileName();
    return sendBatchUpload<ScribeError>(std::move(upload), m_name, &readScribeReply, std::move(token));
}
