#include "Backends/ScribeRealtimeBackend.h"

#include "AnswerTooLargeError.h"
#include "AudioReader.h"
#include "Backends/Realtime/PcmChunking.h"
#include "Backends/Realtime/RealtimeURL.h"
#include "Backends/ScribeRealtimeError.h"
#include "Foundation/Graphemes.h"
#include "Foundation/Json.h"
#include "Network/WebSocketConnection.h"
#include "SpeechToText/SpeechToTextBackendError.h"

#include <QElapsedTimer>

namespace {
const QString scribeRealtimeID = QStringLiteral("scribe-realtime");

struct Committed {
    QString text;
    std::optional<QString> language;
};

struct IncomingMessage {
    QString type;
    std::optional<QString> text;
    std::optional<QString> languageCode;
    std::optional<QString> error;

    static IncomingMessage decode(const QByteArray& frame)
    {
        const QJsonObject object = Json::parseObject(frame);
        return IncomingMessage{
            Json::string(object, QStringLiteral("message_type")),
            Json::optionalString(object, QStringLiteral("text")),
            Json::optionalString(object, QStringLiteral("language_code")),
            Json::optionalString(object, QStringLiteral("error")),
        };
    }
};

QString textLength(const std::optional<QString>& text)
{
    return QString::number(text ? Graphemes::count(*text) : 0);
}

QCoro::Task<void> sendChunk(std::shared_ptr<WebSocketConnection> socket, QByteArray pcm, bool commit,
                            CancellationToken token)
{
    const QByteArray json = Json::serialize(QJsonObject{
        {QStringLiteral("message_type"), QStringLiteral("input_audio_chunk")},
        {QStringLiteral("audio_base_64"), QString::fromLatin1(pcm.toBase64())},
        {QStringLiteral("commit"), commit},
        {QStringLiteral("sample_rate"), 16000},
    });
    co_await socket->sendText(QString::fromUtf8(json), token);
}

QCoro::Task<Committed> readUntilCommitted(std::shared_ptr<WebSocketConnection> socket, DiagnosticSink log,
                                          CancellationToken token)
{
    QString accumulated;
    for (;;) {
        const WebSocketConnection::Message message = co_await socket->receive(token);
        if (message.binary) {
            continue;
        }
        const IncomingMessage incoming = IncomingMessage::decode(message.text.toUtf8());
        const QString& type = incoming.type;
        const bool committed = type == QLatin1String("committed_transcript") ||
                               type == QLatin1String("committed_transcript_with_timestamps");
        if (committed || type == QLatin1String("session_started") ||
            type == QLatin1String("partial_transcript")) {
            log(QStringLiteral("Scribe Realtime event: ") + type + QStringLiteral(", textLength=") +
                textLength(incoming.text));
            if (committed) {
                accumulated += incoming.text.value_or(QString());
                AnswerTooLargeError::checkTranscript(accumulated);
                co_return Committed{accumulated, incoming.languageCode};
            }
            continue;
        }
        if (type.contains(QLatin1String("error")) || incoming.error) {
            const QString detail = incoming.error.value_or(QString());
            log(QStringLiteral("Scribe Realtime error event: ") + type + QStringLiteral(", detail=") +
                detail);
            throw ScribeRealtimeError::serverError(type, detail);
        }
    }
}

// Sends the stream holding one chunk back, pads and commits the last one, and waits for the transcript.
QCoro::Task<TranscriptionResult> streamToSocket(ScribeRealtimeBackend::Configuration configuration,
                                                std::shared_ptr<PcmChunkChannel> chunks,
                                                std::optional<QString> language, QStringList keyterms,
                                                CancellationToken token)
{
    auto socket = std::make_shared<WebSocketConnection>(configuration.socketTimeouts);
    QNetworkRequest request(
        ScribeRealtimeBackend::socketURL(configuration.baseURL, configuration.modelID, language, keyterms));
    request.setRawHeader("xi-api-key", configuration.apiKey.toUtf8());
    socket->open(request);
    QElapsedTimer started;
    started.start();
    const auto& log = configuration.diagnosticLog;

    log(QStringLiteral("Scribe Realtime websocket opened. language=") +
        language.value_or(QStringLiteral("automatic")));
    QCoro::Task<Committed> reader = readUntilCommitted(socket, log, token);
    try {
        std::optional<QByteArray> pending;
        qsizetype total = 0;
        while (auto chunk = co_await chunks->next(token)) {
            total += chunk->size();
            if (pending) {
                co_await sendChunk(socket, *pending, false, token);
            }
            pending = std::move(*chunk);
        }
        QByteArray finalChunk = pending.value_or(QByteArray());
        if (total < PcmChunking::minimumCommitBytes) {
            finalChunk.append(QByteArray(PcmChunking::minimumCommitBytes - total, '\0'));
        }
        log(QStringLiteral("Scribe Realtime committing. totalBytes=%1, finalChunkBytes=%2")
                .arg(total)
                .arg(finalChunk.size()));
        co_await sendChunk(socket, finalChunk, true, token);
        const Committed committed = co_await std::move(reader);
        socket->close(QWebSocketProtocol::CloseCodeNormal);
        log(QStringLiteral("Scribe Realtime committed. textLength=%1, language=%2")
                .arg(Graphemes::count(committed.text))
                .arg(committed.language.value_or(QStringLiteral("unknown"))));
        co_return TranscriptionResult{committed.text,
                                      committed.language,
                                      std::nullopt,
                                      double(total / 2) / 16000.0,
                                      double(started.nsecsElapsed()) / 1e9,
                                      scribeRealtimeID,
                                      std::nullopt};
    } catch (...) {
        // A failed call drops the connection without a close frame; the reader then ends with its receive.
        socket->abort();
        throw;
    }
}
} // namespace

ScribeRealtimeBackend::ScribeRealtimeBackend(Configuration configuration)
    : m_configuration(std::move(configuration))
{
}

QString ScribeRealtimeBackend::id() const
{
    return scribeRealtimeID;
}

QString ScribeRealtimeBackend::displayName() const
{
    return QStringLiteral("ElevenLabs Scribe v2 Realtime");
}

QString ScribeRealtimeBackend::shortName() const
{
    return QStringLiteral("ElevenLabs Realtime");
}

SpeechToTextBackendCapabilities ScribeRealtimeBackend::capabilities() const
{
    return {.supportsFileTranscription = true,
            .supportsStreamingTranscription = true,
            .supportsLanguageHints = true,
            .supportsTimestamps = true,
            .runsLocally = false,
            .requiresNetwork = true,
            .requiredCredentialKeys = {QStringLiteral("ELEVENLABS_API_KEY")},
            .supportedSampleRates = {16000}};
}

QUrl ScribeRealtimeBackend::socketURL(const QUrl& baseURL, const QString& modelID,
                                      const std::optional<QString>& language, const QStringList& keyterms)
{
    QueryItems query{
        {QStringLiteral("model_id"), modelID},
        {QStringLiteral("audio_format"), QStringLiteral("pcm_16000")},
        {QStringLiteral("commit_strategy"), QStringLiteral("manual")},
        {QStringLiteral("include_language_detection"), QStringLiteral("true")},
    };
    if (language) {
        query.append({QStringLiteral("language_code"), *language});
    }
    for (const QString& term : keyterms) {
        query.append({QStringLiteral("keyterms"), term});
    }
    return realtimeSocketURL(baseURL, QStringLiteral("v1/speech-to-text/realtime"), query);
}

QCoro::Task<TranscriptionResult> ScribeRealtimeBackend::transcribe(SpeechToTextRequest request,
                                                                   CancellationToken token) const
{
    const auto* stream = request.audio.asPcm16Stream();
    if (!stream) {
        co_return co_await transcribe(request.audio.asFile()->url, request.languageCode, std::move(token));
    }
    if (stream->sampleRate != 16000) {
        throw SpeechToTextBackendError::unsupportedAudio(
            scribeRealtimeID,
            QStringLiteral("Scribe realtime expects PCM s16le mono at 16000 Hz; received %1 Hz.")
                .arg(stream->sampleRate));
    }
    co_return co_await streamToSocket(m_configuration, stream->stream, request.languageCode,
                                      request.elevenLabsKeyterms(), std::move(token));
}

QCoro::Task<TranscriptionResult>
ScribeRealtimeBackend::transcribe(QUrl audio, std::optional<QString> language, CancellationToken token) const
{
    const Configuration configuration = m_configuration;
    const QByteArray pcm = co_await AudioReader::readPCM16(std::move(audio), 16000);
    TranscriptionResult result = co_await streamToSocket(
        configuration, PcmChunking::chunkedStream(pcm, configuration.chunkMilliseconds), std::move(language),
        {}, std::move(token));
    result.audioDurationSeconds = double(pcm.size() / 2) / 16000.0;
    co_return result;
}
