// Uploads a 30-second recording through each batch engine to a loopback server and compares the engine's
// time with a bare QNetworkAccessManager POST of the same bytes in the same run (goal: the engine adds under
// 20%), and reports the peak extra heap memory of one engine call against the audio's size (goal: under 3x).
// The server runs in a child process so its copies of each request do not count as the engine's memory.
#include "AsyncTest.h"
#include "Backends/GroqWhisperBackend.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/ScribeV2Backend.h"
#include "Backends/Upload/PCM16WAV.h"
#include "HttpTestServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <malloc.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

// Live heap bytes and their high-water mark, counted by wrapping the C allocator (Qt's byte arrays allocate
// through it). Skipped under AddressSanitizer, which brings an allocator of its own.
#if !defined(__SANITIZE_ADDRESS__)
#define LUMO_COUNT_HEAP 1
namespace {
std::atomic<qint64> liveBytes{0};
std::atomic<qint64> peakBytes{0};

void counted(void* pointer, int sign)
{
    if (!pointer) {
        return;
    }
    const qint64 now = liveBytes.fetch_add(sign * qint64(malloc_usable_size(pointer))) +
                       sign * qint64(malloc_usable_size(pointer));
    qint64 peak = peakBytes.load();
    while (now > peak && !peakBytes.compare_exchange_weak(peak, now)) {
    }
}
} // namespace

extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void* __libc_memalign(size_t, size_t);
void __libc_free(void*);

void* malloc(size_t size)
{
    void* pointer = __libc_malloc(size);
    counted(pointer, 1);
    return pointer;
}
void* calloc(size_t count, size_t size)
{
    void* pointer = __libc_calloc(count, size);
    counted(pointer, 1);
    return pointer;
}
void* realloc(void* old, size_t size)
{
    counted(old, -1);
    void* pointer = __libc_realloc(old, size);
    counted(pointer ? pointer : (size ? old : nullptr), 1);
    return pointer;
}
void* memalign(size_t alignment, size_t size)
{
    void* pointer = __libc_memalign(alignment, size);
    counted(pointer, 1);
    return pointer;
}
void* aligned_alloc(size_t alignment, size_t size)
{
    return memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size)
{
    *out = memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
void free(void* pointer)
{
    counted(pointer, -1);
    __libc_free(pointer);
}
}
#endif

namespace {
constexpr qint64 kAudioBytes = 30 * 32000;
QUrl serverUrl;
QString wavPath;
QByteArray wavBytes;
double bareSeconds = 0;
QMap<QString, double> engineSeconds;
QMap<QString, double> peakExtraRatio;

QByteArray recording()
{
    QByteArray pcm(kAudioBytes, Qt::Uninitialized);
    for (qint64 i = 0; i < kAudioBytes; ++i) {
        pcm[i] = char((i * 37) & 0xff);
    }
    return pcm;
}

std::shared_ptr<PcmChunkChannel> streamOf(const QByteArray& pcm)
{
    auto stream = PcmChunkChannel::create();
    for (qint64 offset = 0; offset < pcm.size(); offset += 3200) {
        stream->push(pcm.mid(offset, 3200));
    }
    stream->finish();
    return stream;
}

void BM_BareQNetworkAccessManagerPost(benchmark::State& state)
{
    QNetworkAccessManager manager;
    QNetworkRequest request(serverUrl);
    request.setRawHeader("Content-Type", "audio/wav");
    double total = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = manager.post(request, wavBytes);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        benchmark::DoNotOptimize(reply->readAll());
        reply->deleteLater();
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
        total += seconds;
        state.SetIterationTime(seconds);
    }
    bareSeconds = total / double(state.iterations());
}

void runEngine(benchmark::State& state, const QString& name, const SharedSpeechToTextBackend& engine,
               bool stream)
{
    const QByteArray pcm = recording();
    double total = 0;
    qint64 worstExtra = 0;
    for (auto _ : state) {
        SpeechToTextRequest request{stream ? SpeechToTextAudio::pcm16Stream(streamOf(pcm), 16000)
                                           : SpeechToTextAudio::file(QUrl::fromLocalFile(wavPath)),
                                    std::nullopt,
                                    {}};
#ifdef LUMO_COUNT_HEAP
        const qint64 before = liveBytes.load();
        peakBytes = before;
#endif
        QElapsedTimer clock;
        clock.start();
        const auto outcome = awaitOutcome(engine->transcribe(std::move(request)));
        const double seconds = double(clock.nsecsElapsed()) / 1e9;
#ifdef LUMO_COUNT_HEAP
        worstExtra = std::max(worstExtra, peakBytes.load() - before);
#endif
        if (!outcome.succeeded()) {
            state.SkipWithError(qPrintable(outcome.errorText()));
            return;
        }
        total += seconds;
        state.SetIterationTime(seconds);
    }
    engineSeconds[name] = total / double(state.iterations());
    peakExtraRatio[name] = double(worstExtra) / double(kAudioBytes);
    state.counters["peak_extra_x_audio"] = peakExtraRatio[name];
}

void BM_GroqWhisperStream(benchmark::State& state)
{
    QUrl base = serverUrl;
    base.setPath(QStringLiteral("/openai"));
    runEngine(state, QStringLiteral("Groq Whisper (stream)"),
              std::make_shared<GroqWhisperBackend>("k", base, "whisper-large-v3", 0), true);
}

void BM_OpenAIUploadStream(benchmark::State& state)
{
    runEngine(state, QStringLiteral("OpenAI upload (stream)"),
              std::make_shared<OpenAIAudioTranscriptionBackend>("k", serverUrl, "gpt-4o-transcribe", "b"),
              true);
}

void BM_ScribeV2File(benchmark::State& state)
{
    runEngine(state, QStringLiteral("Scribe v2 (file)"),
              std::make_shared<ScribeV2Backend>("k", serverUrl, "scribe_v2", false, false, false), false);
}

BENCHMARK(BM_BareQNetworkAccessManagerPost)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_GroqWhisperStream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_OpenAIUploadStream)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK(BM_ScribeV2File)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(30);

// Runs the loopback server in a child process and returns its port (0 on failure).
quint16 startServerProcess(int argc, char** argv, pid_t& child)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        return 0;
    }
    child = fork();
    if (child == 0) {
        close(pipeEnds[0]);
        QCoreApplication app(argc, argv);
        HttpTestServer server;
        server.setDefaultResponse(ScriptedResponse::json(200, R"({"text":"ok"})"));
        const quint16 port = server.port();
        if (write(pipeEnds[1], &port, sizeof port) != sizeof port) {
            _exit(1);
        }
        close(pipeEnds[1]);
        _exit(app.exec());
    }
    close(pipeEnds[1]);
    quint16 port = 0;
    if (read(pipeEnds[0], &port, sizeof port) != sizeof port) {
        port = 0;
    }
    close(pipeEnds[0]);
    return port;
}
} // namespace

int main(int argc, char** argv)
{
    pid_t child = 0;
    const quint16 port = startServerProcess(argc, argv, child);
    if (port == 0) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    serverUrl = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(port));
    QTemporaryDir dir;
    wavPath = dir.filePath(QStringLiteral("recording.wav"));
    PCM16WAV::write(recording(), 16000, wavPath);
    QFile file(wavPath);
    file.open(QIODevice::ReadOnly);
    wavBytes = file.readAll();

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);

    std::printf("\nbare POST of the same %lld bytes: %.2f ms\n", static_cast<long long>(wavBytes.size()),
                bareSeconds * 1e3);
    for (auto it = engineSeconds.cbegin(); it != engineSeconds.cend(); ++it) {
        std::printf(
            "%-24s %.2f ms, adds %+.1f%% (goal < 20%%), peak extra memory %.2fx the audio (goal < 3x)\n",
            qPrintable(it.key()), it.value() * 1e3, (it.value() / bareSeconds - 1) * 100,
            peakExtraRatio.value(it.key()));
    }
    return 0;
}
