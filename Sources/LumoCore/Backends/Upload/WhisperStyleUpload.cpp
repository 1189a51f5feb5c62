#include "Backends/Upload/WhisperStyleUpload.h"

#include "AnswerTooLargeError.h"
#include "Foundation/Json.h"
#include "Foundation/UrlPath.h"
#include "SpeechToText/SpeechToTextBackendError.h"

namespace {
constexpr qint64 kUploadSampleRate = 16000;
}

QCoro::Task<Pcm16Recording> drainSixteenKilohertzStream(SpeechToTextAudio::Pcm16Stream audio,
                                                        WhisperStyleStreamRules rules,
                                                        CancellationToken token)
{
    if (audio.sampleRate != kUploadSampleRate) {
        throw SpeechToTextBackendError::unsupportedAudio(
            rules.backendID, QStringLiteral("%1 expects PCM s16le mono at %2 Hz; received %3 Hz.")
                                 .arg(rules.engineWording)
                                 .arg(kUploadSampleRate)
                                 .arg(audio.sampleRate));
    }
    Pcm16Recording recording = co_await Pcm16Recording::drain(audio.stream, kUploadSampleRate, token);
    if (recording.isEmpty()) {
        std::rethrow_exception(rules.emptyError);
    }
    co_return recording;
}

BatchUpload whisperStyleUpload(const QUrl& baseURL, const QString& apiKey,
                               QList<std::pair<QString, QString>> leadingFields, BatchUploadAudio audio,
                               const std::optional<QString>& language, const std::optional<QString>& prompt)
{
    BatchUpload upload;
    upload.url = appendingPath(baseURL, QStringLiteral("v1/audio/transcriptions"));
    upload.credentials = {{"Authorization", "Bearer " + apiKey.toUtf8()}};
    upload.fields = std::move(leadingFields);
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
