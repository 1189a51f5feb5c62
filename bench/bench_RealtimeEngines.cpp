// Sends a 30-second recording through each realtime engine to a loopback server that answers the commit at
// once, and reports the time from the end of the stream to the transcript beside the batch upload engine on
// the same audio in the same run (the "vs_batch" counter: engine time over batch time).
#include "AsyncTest.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/OpenAIRealtimeWhisperBackend.h"
#include "Backends/ScribeRealtimeBackend.h"
#include "HttpTestServer.h"
#include "WebSocketTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <benchmark/benchmark.h>

namespace {
const QByteArray recording(30 * 32000, '\1');
double batchSeconds = 0;

std::shared_ptr<PcmChunkChannel> finishedRecording()
{
    // Chunks of 100 ms, as the microphone delivers them; the stream has ended before the engine is called.
    auto stream = PcmChunkChannel::create();
    for (qsizetype offset = 0; offset < recording.size(); offset += 3200) {
        stream->push(recording.mid(offset, 3200));
    }
    stream->finish();
    return stream;
}

double timeOneCall(const SpeechToTextBackend& engine)
{
    const SpeechToTextRequest request{
        SpeechToTextAudio::pcm16Stream(finishedRecording(), 16000), std::nullopt, {}};
    QElapsedTimer timer;
    timer.start();
    const auto outcome = awaitOutcome(engine.transcribe(request));
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (!outcome.succeeded()) {
        qFatal("transcription failed: %s", qPrintable(outcome.errorText()));
    }
    return seconds;
}

// Times every iteration's call and reports the mean, and its ratio to the batch baseline once that has run.
double measure(benchmark::State& state, const SpeechToTextBackend& engine)
{
    double total = 0;
    int calls = 0;
    for (auto _ : state) {
        const double seconds = timeOneCall(engine);
        state.SetIterationTime(seconds);
        total += seconds;
        ++calls;
    }
    const double mean = total / calls;
    state.counters["seconds_per_call"] = mean;
    if (batchSeconds > 0) {
        state.counters["vs_batch"] = mean / batchSeconds;
    }
    return mean;
}

void BM_BatchUpload(benchmark::State& state)
{
    HttpTestServer server;
    server.setDefaultResponse(ScriptedResponse::json(200, R"({"text":"done"})"));
    const OpenAIAudioTranscriptionBackend engine(QStringLiteral("key"), server.baseUrl(),
                                                 QStringLiteral("gpt-4o-transcribe"),
                                                 QStringLiteral("batch"));
    batchSeconds = measure(state, engine);
}

void BM_OpenAIRealtime(benchmark::State& state)
{
    WebSocketTestServer server;
    server.setTextHandler([](WebSocketTestServer::Connection& connection, const QString& text) {
        if (text.contains(QLatin1String("input_audio_buffer.commit"))) {
            connection.socket->sendTextMessage(QStringLiteral(
                R"({"type":"conversation.item.input_audio_transcription.completed","transcript":"done"})"));
        }
    });
    const OpenAIRealtimeWhisperBackend engine(OpenAIRealtimeWhisperBackend::Configuration{
        QStringLiteral("key"), server.url().adjusted(QUrl::StripTrailingSlash),
        QStringLiteral("gpt-realtime-whisper"), 200, DiagnosticSink(),
        QUrl(QStringLiteral("http://127.0.0.1:9"))});
    measure(state, engine);
}

void BM_ScribeRealtime(benchmark::State& state)
{
    WebSocketTestServer server;
    server.setTextHandler([](WebSocketTestServer::Connection& connection, const QString& text) {
        if (text.contains(QLatin1String("\"commit\":true"))) {
            connection.socket->sendTextMessage(
                QStringLiteral(R"({"message_type":"committed_transcript","text":"done"})"));
        }
    });
    const ScribeRealtimeBackend engine(ScribeRealtimeBackend::Configuration{
        QStringLiteral("key"), server.url().adjusted(QUrl::StripTrailingSlash),
        QStringLiteral("scribe_v2_realtime"), 200, DiagnosticSink()});
    measure(state, engine);
}
} // namespace

// The batch baseline runs first so the realtime rows can report their ratio against it.
BENCHMARK(BM_BatchUpload)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_OpenAIRealtime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ScribeRealtime)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
