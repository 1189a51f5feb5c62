// Sends a 30-second recording through each realtime engine to a loopback WebSocket server that answers the
// commit at once, and times the call from the end of the stream to the transcript. Beside each engine, on the
// same server and in the same rounds (random order), a bare QWebSocket client twice (the second is the noise
// floor): it opens the socket, sends the same number of messages of the same size and the commit, and waits
// for the answer. The ratio is what the engine costs over the protocol itself.
#include "AsyncTest.h"
#include "Backends/OpenAIRealtimeWhisperBackend.h"
#include "Backends/ScribeRealtimeBackend.h"
#include "GoalReport.h"
#include "InterleavedRounds.h"
#include "WebSocketTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>
#include <QWebSocket>

namespace {
constexpr int rounds = 15;
constexpr int limitMs = 60000;
constexpr qsizetype chunkBytes = 3200; // 100 ms at 16 kHz
const QByteArray recording(30 * 32000, '\1');

std::shared_ptr<PcmChunkChannel> finishedRecording()
{
    // Chunks of 100 ms, as a finished recording holds them; the stream has ended before the engine is called.
    auto stream = PcmChunkChannel::create();
    for (qsizetype offset = 0; offset < recording.size(); offset += chunkBytes) {
        stream->push(recording.mid(offset, chunkBytes));
    }
    stream->finish();
    return stream;
}

double engineCall(const SpeechToTextBackend& engine)
{
    const SpeechToTextRequest request{
        SpeechToTextAudio::pcm16Stream(finishedRecording(), 16000), std::nullopt, {}};
    QElapsedTimer timer;
    timer.start();
    const auto outcome = awaitOutcome(engine.transcribe(request));
    if (!outcome.succeeded()) {
        qFatal("transcription failed: %s", qPrintable(outcome.errorText()));
    }
    return double(timer.nsecsElapsed()) / 1e6;
}

// Opens a socket to `url`, sends `messages`, and waits for the server's first answer.
double bareCall(const QUrl& url, const QStringList& messages)
{
    QElapsedTimer timer;
    timer.start();
    QWebSocket socket;
    QEventLoop loop;
    bool answered = false;
    QObject::connect(&socket, &QWebSocket::connected, &loop, [&] {
        for (const QString& message : messages) {
            socket.sendTextMessage(message);
        }
    });
    QObject::connect(&socket, &QWebSocket::textMessageReceived, &loop, [&] {
        answered = true;
        loop.quit();
    });
    QTimer::singleShot(limitMs, &loop, &QEventLoop::quit);
    socket.open(url);
    loop.exec();
    if (!answered) {
        qFatal("the bare socket got no answer");
    }
    const double elapsed = double(timer.nsecsElapsed()) / 1e6;
    socket.abort();
    return elapsed;
}

QString json(const QJsonObject& object)
{
    return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
}

// What the OpenAI engine sends: its session, one append per chunk (resampled to 24 kHz), the commit.
QStringList openAIMessages()
{
    QStringList messages{json({{QStringLiteral("type"), QStringLiteral("transcription_session.update")}})};
    const QString audio = QString::fromLatin1(QByteArray(chunkBytes * 3 / 2, '\1').toBase64());
    for (qsizetype offset = 0; offset < recording.size(); offset += chunkBytes) {
        messages.append(json({{QStringLiteral("type"), QStringLiteral("input_audio_buffer.append")},
                              {QStringLiteral("audio"), audio}}));
    }
    messages.append(json({{QStringLiteral("type"), QStringLiteral("input_audio_buffer.commit")}}));
    return messages;
}

// What the Scribe engine sends: one chunk per message, the last one committing.
QStringList scribeMessages()
{
    QStringList messages;
    const QString audio = QString::fromLatin1(QByteArray(chunkBytes, '\1').toBase64());
    for (qsizetype offset = 0; offset < recording.size(); offset += chunkBytes) {
        messages.append(json({{QStringLiteral("message_type"), QStringLiteral("input_audio_chunk")},
                              {QStringLiteral("audio_base_64"), audio},
                              {QStringLiteral("commit"), offset + chunkBytes >= recording.size()},
                              {QStringLiteral("sample_rate"), 16000}}));
    }
    return messages;
}

void compare(const QString& name, const InterleavedRounds::Measurement& engine,
             const InterleavedRounds::Measurement& bare)
{
    InterleavedRounds calls(engine, bare);
    // One round to warm up: the first connection and the first message of each kind cost more.
    calls.run(rounds, 1);
    GoalReport::comparison(
        name + QStringLiteral(", 30 s recording, against a bare socket with the same messages"),
        calls.contestant(), calls.baseline(), calls.baselineAgain(), QStringLiteral("ms"));
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);

    WebSocketTestServer openAIServer;
    openAIServer.setTextHandler([](WebSocketTestServer::Connection& connection, const QString& text) {
        if (text.contains(QLatin1String("input_audio_buffer.commit"))) {
            connection.socket->sendTextMessage(QStringLiteral(
                R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"done"})"));
        }
    });
    const OpenAIRealtimeWhisperBackend openAI(OpenAIRealtimeWhisperBackend::Configuration{
        QStringLiteral("key"), openAIServer.url().adjusted(QUrl::StripTrailingSlash),
        QStringLiteral("gpt-realtime-whisper"), 100, DiagnosticSink(),
        QUrl(QStringLiteral("http://127.0.0.1:9"))});
    const QStringList openAIWire = openAIMessages();
    compare(
        QStringLiteral("OpenAI realtime"), [&] { return engineCall(openAI); },
        [&] { return bareCall(openAIServer.url(), openAIWire); });

    WebSocketTestServer scribeServer;
    scribeServer.setTextHandler([](WebSocketTestServer::Connection& connection, const QString& text) {
        if (text.contains(QLatin1String("\"commit\":true"))) {
            connection.socket->sendTextMessage(
                QStringLiteral(R"({"message_type":"committed_transcript","text":"done"})"));
        }
    });
    const ScribeRealtimeBackend scribe(ScribeRealtimeBackend::Configuration{
        QStringLiteral("key"), scribeServer.url().adjusted(QUrl::StripTrailingSlash),
        QStringLiteral("scribe_v2_realtime"), 100, DiagnosticSink()});
    const QStringList scribeWire = scribeMessages();
    compare(
        QStringLiteral("Scribe realtime"), [&] { return engineCall(scribe); },
        [&] { return bareCall(scribeServer.url(), scribeWire); });
    return 0;
}
