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

// Refuses a stream at any rate but 16000 Hz without reading it, then drains it. A stream without bytes
// throws the rules' emptyError.
[[nodiscard]] QCoro::Task<Pcm16Recording> drainSixteenKilohertzStream(SpeechToTextAudio::Pcm16Stream audio,
                                                                      WhisperStyleStreamRules rules,
                                                                      CancellationToken token = {});

// The upload to "v1/audio/transcriptions" under `baseURL` with a bearer key: `leadingFields`, then "language"
// whenever one is given (an empty one too), then "prompt" when it is given and not empty, then the audio.
BatchUpload whisperStyleUpload(const QUrl& baseURL, const QString& apiKey,
                               QList<std::pair<QString, QString>> leadingFields, BatchUploadAudio audio,
                               const std::optional<QString>& language, const std::optional<QString>& prompt);

// Sends the upload; a status outside 2xx throws Error::httpError(status, body text), a 2xx body is read as
// {"text": required, "language", "duration": optional} (a wrong shape throws JsonError).
template <typename Error>
[[nodiscard]] QCoro::Task<TranscriptionResult> uploadWhisperStyle(BatchUpload upload, QString backend,
                                                                  CancellationToken token = {});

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
    Pcm16Recording recording = co_await drainSixteenKilohertzStream(stream, rules, token);
    const double durationSeconds = recording.durationSeconds();
    const QString name = rules.filePrefix + UuidText::write(QUuid::createUuid()) + QStringLiteral(".wav");
    TranscriptionResult result =
        co_await engine.transcribe(BatchUploadAudio(std::move(recording), name), language, prompt, token);
    result.audioDurationSeconds = durationSeconds;
    co_return result;
}

TranscriptionResult decodeWhisperStyleReply(const BatchUploadReply& reply, const QString& backend);

template <typename Error>
QCoro::Task<TranscriptionResult> uploadWhisperStyle(BatchUpload upload, QString backend,
                                                    CancellationToken token)
{
    const BatchUploadReply reply = co_await sendBatchUpload(std::move(upload), token);
    if (!reply.response.isSuccess()) {
        throw Error::httpError(reply.response.status, reply.response.bodyTextForError());
    }
    co_return decodeWhisperStyleReply(reply, backend);
}
