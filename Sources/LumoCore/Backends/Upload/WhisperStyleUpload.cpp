#include "Backends/Upload/WhisperStyleUpload.h"

#include "AnswerTooLargeError.h"
#include "Foundation/Json.h"
#include "Foundation/UrlPath.h"
#include "SpeechToText/SpeechToTextBackendError.h"

void requireWhisperStyleRate(const SpeechToTextAudio::Pcm16Stream& audio,
                             const WhisperStyleStreamRules& rules)
{
    if (audio.sampleRate != whisperStyleSampleRate) {
        throw SpeechToTextBackendError::unsupportedAudio(
            rules.backendID, QStringLiteral("%1 expects PCM s16le mono at %2 Hz; received %3 Hz.")
                                 .arg(rules.engineWording)
                                 .arg(whisperStyleSampleRate)
                                 .arg(audio.sampleRate));
    }
}

WhisperStyleTarget whisperStyleTarget(const QUrl& baseURL, const QString& apiKey,
                                      QList<std::pair<QString, QString>> leadingFields)
{
    return {appendingPath(baseURL, QStringLiteral("v1/audio/transcriptions")),
            {{"Authorization", "Bearer " + apiKey.toUtf8()}},
            std::move(leadingFields)};
}

BatchUpload whisperStyleUpload(const WhisperStyleTarget& target, BatchUploadAudio audio,
                               const std::optional<QString>& language, const std::optional<QString>& prompt)
{
    BatchUpload upload;
    upload.url = target.endpoint;
    upload.credentials = target.credentials;
    upload.fields = target.leadingFields;
    if (language) {
        upload.fields.append({QStringLiteral("language"), *language});
    }
    if (prompt && !prompt->isEmpty()) {
        upload.fields.append({QStringLiteral("prompt"), *prompt});
    }
    upload.audio = std::move(audio);
    return upload;
}

TranscriptionResult decodeWhisperStyleReply(const BatchUploadReply& reply, const QString& backend)
{
    const QJsonObject object = Json::parseObject(reply.response.body);
    TranscriptionResult result;
    result.text = Json::string(object, QStringLiteral("text"));
    AnswerTooLargeError::checkTranscript(result.text);
    result.detectedLanguage = Json::optionalString(object, QStringLiteral("language"));
    result.audioDurationSeconds = Json::optionalNumber(object, QStringLiteral("duration"));
    result.elapsedSeconds = reply.elapsedSeconds;
    result.backend = backend;
    result.rawJSON = reply.response.body;
    return result;
}
