#pragma once

#include "Backends/Upload/BatchUpload.h"
#include "Foundation/UuidText.h"
#include "SpeechToText/SpeechToTextRequest.h"
#include "TranscriptionResult.h"

#include <exception>

// What the Groq and OpenAI upload engines share: both take files as they are and 16 kHz streams as a WAV file
// built in the request body, send the vocabulary as a prompt, and read the same reply.

// How one engine words and names its stream handling.
struct WhisperStyleStreamRules {
    QString backendID;     // named when a stream has the wrong rate
    QString engineWording; // "<wording> expects PCM s16le mono at 16000 Hz; received <rate> Hz."
    QString filePrefix;    // of the WAV file's name (prefix, a new UUID, ".wav")
    std::exception_ptr emptyError;
};

// The rate the uploads take streams at.
constexpr qint64 whisperStyleSampleRate = 16000;

// Refuses a stream at any other rate, before anything of it is read.
void requireWhisperStyleRate(const SpeechToTextAudio::Pcm16Stream& audio,
                             const WhisperStyleStreamRules& rules);

// What every upload of one engine shares, made once with the engine: where the uploads go
// ("v1/audio/transcriptions" under the API root), the bearer key, and the fields that come first.
struct WhisperStyleTarget {
    QUrl endpoint;
    HttpHeaders credentials;
    QList<std::pair<QString, QString>> leadingFields;
};
WhisperStyleTarget whisperStyleTarget(const QUrl& baseURL, const QString& apiKey,
                                      QList<std::pair<QString, QString>> leadingFields);

// The upload to the target's endpoint with its key: the leading fields, then "language" whenever one is given
// (an empty one too), then "prompt" when it is given and not empty, then the audio.
BatchUpload whisperStyleUpload(const WhisperStyleTarget& target, BatchUploadAudio audio,
                               const std::optional<QString>& language, const std::optional<QString>& prompt);

// A 2xx reply read as {"text": required, "language", "duration": optional} (a wrong shape throws JsonError).
TranscriptionResult decodeWhisperStyleReply(const BatchUploadReply& reply, const QString& backend);

// Sends the upload; a status outside 2xx throws Error::httpError(status, body text), a 2xx body is read by
// decodeWhisperStyleReply.
template <typename Error>
[[nodiscard]] QCoro::Task<TranscriptionResult> uploadWhisperStyle(BatchUpload upload, QString backend,
                                                                  CancellationToken token = {})
{
    return sendBatchUpload<Error>(std::move(upload), std::move(backend), &decodeWhisperStyleReply,
                                  std::move(token));
}

// The request-level steps. `engine` is a copy, so the call never depends on the caller's engine object
// outliving it; Engine::transcribe(BatchUploadAudio, language, prompt, token) is its upload.
template <typename Engine>
[[nodiscard]] QCoro::Task<TranscriptionResult>
transcribeWhisperStyle(Engine engine, SpeechToTextRequest request, WhisperStyleStreamRules rules,
                       CancellationToken token)
{
    constexpr qsizetype promptCharacters = 896;
    const std::optional<QString> prompt = request.whisperPrompt(promptCharacters);
    const std::optional<QString> language = request.languageCode;
    if (const auto* file = request.audio.asFile()) {
        const QUrl url = file->url;
        co_return co_await engine.transcribe(url, language, prompt, token);
    }
    const SpeechToTextAudio::Pcm16Stream stream = *request.audio.asPcm16Stream();
    requireWhisperStyleRate(stream, rules);
    Pcm16Recording recording =
        Pcm16Recording::of(co_await stream.stream->readAllChunks(token), whisperStyleSampleRate);
    if (recording.isEmpty()) {
        std::rethrow_exception(rules.emptyError);
    }
    const double durationSeconds = recording.durationSeconds();
    const QString name = rules.filePrefix + UuidText::write(QUuid::createUuid()) + QStringLiteral(".wav");
    TranscriptionResult result =
        co_await engine.transcribe(BatchUploadAudio(std::move(recording), name), language, prompt, token);
    result.audioDurationSeconds = durationSeconds;
    co_return result;
}
