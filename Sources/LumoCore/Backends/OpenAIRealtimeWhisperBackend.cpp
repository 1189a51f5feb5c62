#include "Backends/OpenAIRealtimeWhisperBackend.h"

#include "AnswerTooLargeError.h"
#include "AudioReader.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/OpenAITranscriptionError.h"
#include "Backends/Realtime/OpenAIRealtimeProtocol.h"
#include "Backends/Realtime/PcmChunking.h"
#include "Backends/Realtime/PcmStreamResampler.h"
#include "Foundation/Graphemes.h"
#include "Network/WebSocketConnection.h"
#include "SpeechToText/SpeechToTextBackendError.h"

#include <QElapsedTimer>

namespace {
const QString realtimeWhisperID = QStringLiteral("openai-gpt-realtime-whisper");
using Configuration = OpenAIRealtimeWhisperBackend::Configuration;

QCoro::Task<QString> readUntilCompleted(std::shared_ptr<WebSocketConnection> socket, DiagnosticSink log,
                                        CancellationToken token)
{
    QString accumulated;
    for (;;) {
        const WebSocketConnection::Message message = co_await socket->receive(token);
        if (message.binary) {
            continue;
        }
        const auto event = OpenAIRealtimeProtocol::IncomingEvent::decode(message.text.toUtf8());
        if (event.type == QLatin1String("conversation.item.input_audio_transcription.delta")) {
            // Counted as it grows: a server that sends deltas without end must not grow memory with them.
            accumulated += event.delta.value_or(QString());
            AnswerTooLargeError::checkTranscript(accumulated);
            log(QStringLiteral("OpenAI Realtime Whisper delta. textLength=%1")
                    .arg(Graphemes::count(accumulated)));
            continue;
        }
        if (event.type == QLatin1String("conversation.item.input_audio_transcription.completed")) {
            QString transcript = event.transcript.value_or(accumulated);
            AnswerTooLargeError::checkTranscript(transcript);
            co_return transcript;
        }
        if (event.hasError || event.type.contains(QLatin1String("error"))) {
            throw OpenAITranscriptionError::realtimeServerError(
                event.type, event.errorMessage.value_or(event.errorType.value_or(QString())));
        }
    }
}

// What the connection saw decides the failure: a refused upgrade or a server's close reason means the
// realtime model was rejected, whatever error the sender or reader ran into.
std::exception_ptr classify(const WebSocketConnection& socket, const QString& modelID,
                            std::exception_ptr error)
{
    const auto status = socket.refusedUpgradeStatus();
    const auto reason = socket.peerCloseReason();
    if (status || reason) {
        return std::make_exception_ptr(
            OpenAITranscriptionError::realtimeConnectionRejected(modelID, status, reason));
    }
    try {
        std::rethrow_exception(error);
    } catch (const WebSocketError& failure) {
        if (failure.kind() == WebSocketError::Kind::closedDuringUpgrade) {
            return std::make_exception_ptr(
                OpenAITranscriptionError::realtimeConnectionRejected(modelID, std::nullopt, std::nullopt));
        }
    } catch (...) {
    }
    return error;
}

QCoro::Task<void> sendJSON(std::shared_ptr<WebSocketConnection> socket, QByteArray json,
                           CancellationToken token)
{
    co_await socket->sendText(QString::fromUtf8(json), token);
}

QCoro::Task<TranscriptionResult> socketRun(Configuration configuration,
                                           std::shared_ptr<PcmChunkChannel> chunks,
                                           std::optional<QString> language,
                                           MicrophoneProfile microphoneProfile, TranscriptionLatency latency,
                                           CancellationToken token)
{
    auto socket = std::make_shared<WebSocketConnection>(configuration.socketTimeouts);
    QNetworkRequest request(OpenAIRealtimeProtocol::requestURL(configuration.baseURL));
    request.setRawHeader("Authorization", "Bearer " + configuration.apiKey.toUtf8());
    socket->open(request);
    QElapsedTimer started;
    started.start();
    const auto& log = configuration.diagnosticLog;

    std::optional<QCoro::Task<QString>> reader;
    try {
        log(QStringLiteral("OpenAI Realtime Whisper websocket opened. language=") +
            language.value_or(QStringLiteral("automatic")));
        co_await sendJSON(socket,
                          OpenAIRealtimeProtocol::sessionUpdateData(configuration.modelID, language,
                                                                    microphoneProfile, latency),
                          token);
        reader = readUntilCompleted(socket, log, token);
        // One stream for the whole dictation: the filter runs on across the chunks, so they meet without a
        // seam.
        PcmStreamResampler resampler(16000, 24000);
        qsizetype total = 0;
        while (auto chunk = co_await chunks->next(token)) {
            total += chunk->size();
            const QByteArray resampled = resampler.push(*chunk);
            if (!resampled.isEmpty()) {
                co_await sendJSON(socket, OpenAIRealtimeProtocol::audioAppendData(resampled), token);
            }
        }
        // The padding (silence up to the shortest commit) and what the filter still holds go out together.
        QByteArray last;
        if (total < PcmChunking::minimumCommitBytes) {
            last = resampler.push(QByteArray(PcmChunking::minimumCommitBytes - total, '\0'));
        }
        last += resampler.finish();
        if (!last.isEmpty()) {
            co_await sendJSON(socket, OpenAIRealtimeProtocol::audioAppendData(last), token);
        }
        log(QStringLiteral("OpenAI Realtime Whisper committing. inputBytes=%1").arg(total));
        co_await sendJSON(socket, OpenAIRealtimeProtocol::commitData(), token);
        const QString text = co_await std::move(*reader);
        reader.reset();
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        log(QStringLiteral("OpenAI Realtime Whisper completed. textLength=%1").arg(Graphemes::count(text)));
        co_return TranscriptionResult{text,
                                      language,
                                      std::nullopt,
                                      double(total / 2) / 16000.0,
                                      double(started.nsecsElapsed()) / 1e9,
                                      realtimeWhisperID,
                                      std::nullopt};
    } catch (...) {
        // Dropped without a close frame: 1006 is a code a client may not send.
        socket->abort();
        const std::exception_ptr classified =
            classify(*socket, configuration.modelID, std::current_exception());
        std::rethrow_exception(classified);
    }
}

// A caller that gave up (cancel or time-out) must not get the whole dictation uploaded again, so a cancelled
// call ends here with CancellationError instead of falling back.
void announceFallback(const DiagnosticSink& log, std::exception_ptr failure, const CancellationToken& token)
{
    token.throwIfCancelled();
    log(QStringLiteral("OpenAI realtime failed (") + describeError(failure) +
        QStringLiteral("); falling back to gpt-4o-transcribe."));
}

std::shared_ptr<OpenAIAudioTranscriptionBackend> fallbackBackend(const Configuration& configuration)
{
    return std::make_shared<OpenAIAudioTranscriptionBackend>(
        configuration.apiKey, configuration.fallbackBaseURL, QStringLiteral("gpt-4o-transcribe"),
        QStringLiteral("OpenAI GPT-4o Transcribe (realtime fallback)"));
}

QCoro::Task<TranscriptionResult> transcribeStream(Configuration configuration, SpeechToTextRequest request,
                                                  std::shared_ptr<PcmChunkChannel> stream,
                                                  CancellationToken token)
{
    // Collected first so the fallback can upload the same audio without recording again.
    const QByteArray recording = co_await stream->readAll(token);
    std::exception_ptr failure;
    try {
        co_return co_await socketRun(
            configuration, PcmChunking::chunkedStream(recording, configuration.chunkMilliseconds),
            request.languageCode, request.microphoneProfile, request.transcriptionLatency, token);
    } catch (...) {
        failure = std::current_exception();
    }
    announceFallback(configuration.diagnosticLog, failure, token);
    SpeechToTextRequest upload{
        SpeechToTextAudio::pcm16Stream(PcmChunking::chunkedStream(recording, configuration.chunkMilliseconds),
                                       16000),
        request.languageCode, request.vocabulary, MicrophoneProfile::nearField, TranscriptionLatency::auto_};
    co_return co_await fallbackBackend(configuration)->transcribe(std::move(upload), token);
}

QCoro::Task<TranscriptionResult> transcribeFile(Configuration configuration, QUrl audio,
                                                std::optional<QString> language, CancellationToken token)
{
    const QByteArray pcm = co_await AudioReader::readPCM16(audio, 16000);
    std::exception_ptr failure;
    try {
        TranscriptionResult result = co_await socketRun(
            configuration, PcmChunking::chunkedStream(pcm, configuration.chunkMilliseconds), language,
            MicrophoneProfile::nearField, TranscriptionLatency::auto_, token);
        result.audioDurationSeconds = double(pcm.size() / 2) / 16000.0;
        co_return result;
    } catch (...) {
        failure = std::current_exception();
    }
    announceFallback(configuration.diagnosticLog, failure, token);
    co_return co_await fallbackBackend(configuration)
        ->transcribe(std::move(audio), std::move(language), std::nullopt, std::move(token));
}
} // namespace

QUrl OpenAIRealtimeWhisperBackend::defaultFallbackBaseURL()
{
    return QUrl(QStringLiteral("https://api.openai.com"));
}

OpenAIRealtimeWhisperBackend::OpenAIRealtimeWhisperBackend(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

QString OpenAIRealtimeWhisperBackend::id() const
{
    return realtimeWhisperID;
}

QString OpenAIRealtimeWhisperBackend::displayName() const
{
    return QStringLiteral("OpenAI GPT Realtime Whisper");
}

QString OpenAIRealtimeWhisperBackend::shortName() const
{
    return QStringLiteral("OpenAI Realtime");
}

SpeechToTextBackendCapabilities OpenAIRealtimeWhisperBackend::capabilities() const
{
    return {.supportsFileTranscription = true,
            .supportsStreamingTranscription = true,
            .supportsLanguageHints = true,
            .supportsTimestamps = false,
            .runsLocally = false,
            .requiresNetwork = true,
            .requiredCredentialKeys = {QStringLiteral("OPENAI_API_KEY")},
            .supportedSampleRates = {16000}};
}

QCoro::Task<TranscriptionResult> OpenAIRealtimeWhisperBackend::transcribe(SpeechToTextRequest request,
                                                                          CancellationToken token) const
{
    const auto* stream = request.audio.asPcm16Stream();
    if (stream && stream->sampleRate != 16000) {
        throw SpeechToTextBackendError::unsupportedAudio(
            realtimeWhisperID,
            QStringLiteral("OpenAI realtime transcription expects PCM s16le mono at 16000 Hz; received "
                           "%1 Hz.")
                .arg(stream->sampleRate));
    }
    if (stream) {
        co_return co_await transcribeStream(m_configuration, request, stream->stream, std::move(token));
    }
    co_return co_await transcribeFile(m_configuration, request.audio.asFile()->url, request.languageCode,
                                      std::move(token));
}

QCoro::Task<TranscriptionResult> OpenAIRealtimeWhisperBackend::transcribe(QUrl audio,
                                                                          std::optional<QString> language,
                                                                          CancellationToken token) const
{
    co_return co_await transcribeFile(m_configuration, std::move(audio), std::move(language),
                                      std::move(token));
}
