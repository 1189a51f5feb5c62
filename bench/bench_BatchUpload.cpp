// Uploads recordings of 2, 10 and 30 seconds through each batch engine to a lean loopback server and compares
// each engine call with a bare transcription: what a plain program does with the same recording, the chunks
// the microphone handed over framed as a WAV file in the same multipart form (written over the last call's
// body, as the engines write theirs), POSTed through libcurl (the HTTP stack the engines build on) with the
// options the engines' client sets to the path the engines post to, and the transcript read from the JSON
// answer (goal for the engines fed by a microphone stream: at most 1.2x at every length). Listed beside
// them: a bare POST of the prebuilt bytes with the same options, a POST of them from a blocking socket, and
// Lumo's HTTP client alone on them. Every round runs each contestant a few times, in passes of a fresh random
// order, so a machine that slows down or speeds up meanwhile weighs on all of them alike, and takes each
// contestant's median call of the round; the bare transcription runs twice per pass, and the ratio of those
// two is the noise floor that any other ratio must be read against. It also reports the peak extra heap
// memory of one engine call against the audio's size (goal for the streams: the body alone) and the page
// faults per call.
//
// Arguments: --rounds=N (default 100).
#include "AsyncTest.h"
#include "Backends/GroqWhisperBackend.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/ScribeV2Backend.h"
#include "Backends/Upload/MultipartFormBody.h"
#include "Backends/Upload/PCM16WAV.h"
#include "BareCurlPost.h"
#include "BareHttpExchange.h"
#include "GoalReport.h"
#include "HeapCounter.h"
#include "InterleavedRounds.h"
#include "LeanHttpServer.h"
#include "Network/HttpClient.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <random>
#include <sys/resource.h>

namespace {
// 16 kHz mono PCM.
constexpr qint64 kBytesPerSecond = 32000;
constexpr int kWarmUpRounds = 5;
constexpr int kPassesPerRound = 5;
// A stream engine holds the recording's samples when it is called; the body it builds is the WAV file and a
// few hundred bytes of form, and the samples are let go as they are copied in. Anything joined or copied on
// the way shows as a second audio's worth.
constexpr double maxExtraHeap = 1.1;

struct Sample {
    double milliseconds = 0;
    long minorFaults = 0;
};

struct Contestant {
    QString name;
    std::function<void()> call;
    // Runs before the clock and the heap count start: what a real dictation holds before the call.
    std::function<void()> prepare{};
    QList<Sample> samples{};
    qint64 worstExtraHeap = 0;
};

QByteArray recording(qint64 bytes)
{
    QByteArray pcm(bytes, Qt::Uninitialized);
    for (qint64 i = 0; i < bytes; ++i) {
        pcm[i] = char((i * 37) & 0xff);
    }
    return pcm;
}

// Where the Groq and OpenAI engines post under the server's root, and so the baselines too: what libcurl
// does for a request grows with the length of its URL.
QUrl transcriptionsAt(QUrl server)
{
    server.setPath(QStringLiteral("/v1/audio/transcriptions"));
    return server;
}

// The recording as the microphone hands it over: 100 ms chunks.
QList<QByteArray> chunksOf(const QByteArray& pcm)
{
    QList<QByteArray> chunks;
    for (qint64 offset = 0; offset < pcm.size(); offset += 3200) {
        chunks.append(pcm.mid(offset, 3200));
    }
    return chunks;
}

// The same in a finished stream, as the engines read it.
std::shared_ptr<PcmChunkChannel> streamOf(const QByteArray& pcm)
{
    auto stream = PcmChunkChannel::create();
    for (const QByteArray& chunk : chunksOf(pcm)) {
        stream->push(chunk);
    }
    stream->finish();
    return stream;
}

long minorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Times one call and records its heap high-water mark above what was live before it.
Sample measure(Contestant& contestant)
{
    if (contestant.prepare) {
        contestant.prepare();
    }
    HeapCounter::resetPeak();
    const qint64 before = HeapCounter::liveBytes();
    const long faultsBefore = minorFaults();
    QElapsedTimer clock;
    clock.start();
    contestant.call();
    const Sample sample{double(clock.nsecsElapsed()) / 1e6, minorFaults() - faultsBefore};
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    contestant.worstExtraHeap = std::max(contestant.worstExtraHeap, HeapCounter::peakBytes() - before);
    return sample;
}

template <typename T> T quantile(QList<T> values, double q)
{
    std::sort(values.begin(), values.end());
    return values.at(qsizetype(q * double(values.size() - 1) + 0.5));
}

QList<double> ratiosTo(const Contestant& contestant, const Contestant& baseline)
{
    QList<double> ratios;
    for (qsizetype round = 0; round < contestant.samples.size(); ++round) {
        ratios.append(contestant.samples[round].milliseconds / baseline.samples[round].milliseconds);
    }
    return ratios;
}

class Bench {
public:
    Bench(const QUrl& server, const QString& folder, int seconds)
        : m_server(transcriptionsAt(server))
        , m_seconds(seconds)
        , m_pcm(recording(seconds * kBytesPerSecond))
        , m_wavPath(folder + QStringLiteral("/recording-%1.wav").arg(seconds))
    {
        PCM16WAV::write(m_pcm, 16000, m_wavPath);
        QFile wav(m_wavPath);
        wav.open(QIODevice::ReadOnly);
        MultipartFormBody body;
        body.addField(QStringLiteral("model"), QStringLiteral("whisper-large-v3"));
        body.addField(QStringLiteral("temperature"), QStringLiteral("0"));
        body.addField(QStringLiteral("response_format"), QStringLiteral("verbose_json"));
        m_contentType = body.contentType();
        m_multipart = body.finish(QStringLiteral("recording.wav"), QStringLiteral("audio/wav"), wav.size(),
                                  [&wav](char* destination, qsizetype size) { wav.read(destination, size); });

        const auto groq = std::make_shared<GroqWhisperBackend>("k", server, "whisper-large-v3", 0);
        const auto openAI =
            std::make_shared<OpenAIAudioTranscriptionBackend>("k", server, "gpt-4o-transcribe", "");
        const auto scribe = std::make_shared<ScribeV2Backend>("k", server, "scribe_v2", false, false, false);
        const auto prepareStream = [this] { m_stream = streamOf(m_pcm); };
        const auto prepareChunks = [this] { m_chunks = chunksOf(m_pcm); };
        m_contestants = {
            {QStringLiteral("bare transcription"), [this] { bareTranscription(); }, prepareChunks},
            {QStringLiteral("bare transcription again"), [this] { bareTranscription(); }, prepareChunks},
            {QStringLiteral("bare POST"), [this] { barePost(); }},
            {QStringLiteral("socket POST"), [this] { socketPost(); }},
            {QStringLiteral("HttpClient POST"), [this] { clientPost(); }},
            {QStringLiteral("Groq Whisper (stream)"), engineCall(groq, true), prepareStream},
            {QStringLiteral("OpenAI upload (stream)"), engineCall(openAI, true), prepareStream},
            {QStringLiteral("Groq Whisper (file)"), engineCall(groq, false)},
            {QStringLiteral("OpenAI upload (file)"), engineCall(openAI, false)},
            {QStringLiteral("Scribe v2 (file)"), engineCall(scribe, false)},
        };
    }

    // A call takes a fraction of a millisecond, less than one time slice of a busy machine, so one call's
    // time says more about the scheduler than about the call. A round therefore runs a few passes, each
    // contestant once per pass in a fresh random order (so each call still follows another contestant's,
    // as a dictation's upload follows other work), and keeps each contestant's median call of the round.
    void run(int rounds)
    {
        std::mt19937 random(std::random_device{}());
        QList<Contestant*> order;
        for (Contestant& contestant : m_contestants) {
            order.append(&contestant);
        }
        for (int round = 0; round < kWarmUpRounds + rounds; ++round) {
            QHash<Contestant*, QList<Sample>> calls;
            for (int pass = 0; pass < kPassesPerRound; ++pass) {
                std::shuffle(order.begin(), order.end(), random);
                for (Contestant* contestant : std::as_const(order)) {
                    calls[contestant].append(measure(*contestant));
                }
            }
            if (round < kWarmUpRounds) {
                for (Contestant& contestant : m_contestants) {
                    contestant.worstExtraHeap = 0;
                }
                continue;
            }
            for (Contestant* contestant : std::as_const(order)) {
                QList<Sample>& samples = calls[contestant];
                std::sort(samples.begin(), samples.end(),
                          [](const Sample& a, const Sample& b) { return a.milliseconds < b.milliseconds; });
                contestant->samples.append(samples.at(samples.size() / 2));
            }
        }
    }

    void report(int rounds) const
    {
        const Contestant& bare = m_contestants.at(0);
        const double noise = quantile(ratiosTo(m_contestants.at(1), bare), 0.5);
        std::printf(
            "\n%d s of 16 kHz audio: a %lld-byte multipart body; %d rounds of %d passes, each contestant "
            "once per pass in random order\n",
            m_seconds, static_cast<long long>(m_multipart.size()), rounds, kPassesPerRound);
        std::printf("a round's figure is the contestant's median call; ratios are per round against the bare "
                    "transcription of that round: median (middle half)\n\n");
        std::printf("%-24s %9s %9s %17s %7s %9s\n", "", "median", "min", "ratio to bare", "faults",
                    "peak heap");
        for (const Contestant& contestant : m_contestants) {
            QList<double> milliseconds;
            QList<long> faults;
            for (const Sample& sample : contestant.samples) {
                milliseconds.append(sample.milliseconds);
                faults.append(sample.minorFaults);
            }
            const QList<double> ratios = ratiosTo(contestant, bare);
            std::printf("%-24s %6.2f ms %6.2f ms  %5.2fx (%.2f-%.2f) %7ld", qPrintable(contestant.name),
                        quantile(milliseconds, 0.5), quantile(milliseconds, 0.0), quantile(ratios, 0.5),
                        quantile(ratios, 0.25), quantile(ratios, 0.75), quantile(faults, 0.5));
            if (HeapCounter::isCounting()) {
                std::printf(" %8.2fx", double(contestant.worstExtraHeap) / double(m_pcm.size()));
            }
            std::printf("\n");
        }
        std::printf("\ngoal: each stream engine at most 1.20x the bare transcription (noise floor: the bare "
                    "transcription against itself %.2fx);\npeak heap: the most extra heap one call held, "
                    "against the audio's size (goal "
                    "at most %.2fx for the streams)\n",
                    noise, maxExtraHeap);
        for (const Contestant& contestant : m_contestants) {
            if (!contestant.name.endsWith(QLatin1String("(stream)"))) {
                continue;
            }
            QList<double> engine;
            QList<double> bareTimes;
            QList<double> bareAgain;
            for (qsizetype round = 0; round < contestant.samples.size(); ++round) {
                engine.append(contestant.samples[round].milliseconds);
                bareTimes.append(bare.samples[round].milliseconds);
                bareAgain.append(m_contestants.at(1).samples[round].milliseconds);
            }
            const QString name = QStringLiteral("%1, %2 s,").arg(contestant.name).arg(m_seconds);
            GoalReport::ratio(name + QStringLiteral(" against a bare transcription"), engine, bareTimes,
                              bareAgain, 1.2, QStringLiteral("ms"));
            const Contestant& barePost = m_contestants.at(2);
            const Contestant& socket = m_contestants.at(3);
            std::printf("%s against the bare POST: %.2fx, against the socket POST: %.2fx (the HTTP client "
                        "alone against the bare POST: %.2fx)\n",
                        qPrintable(name), quantile(ratiosTo(contestant, barePost), 0.5),
                        quantile(ratiosTo(contestant, socket), 0.5),
                        quantile(ratiosTo(m_contestants.at(4), barePost), 0.5));
            if (HeapCounter::isCounting()) {
                const double heap = double(contestant.worstExtraHeap) / double(m_pcm.size());
                std::printf(
                    "GOAL %s peak extra heap: %.2fx the audio (goal at most %.2fx: the body alone) -> %s\n",
                    qPrintable(name), heap, maxExtraHeap, heap <= maxExtraHeap ? "met" : "missed");
            }
        }
    }

private:
    void bareTranscription()
    {
        const QByteArray boundary("----bare-transcription");
        QByteArray head;
        for (const auto& [name, value] :
             {std::pair{"model", "whisper-large-v3"}, std::pair{"temperature", "0"},
              std::pair{"response_format", "verbose_json"}}) {
            head += "--" + boundary + "\r\nContent-Disposition: form-data; name=\"" + name + "\"\r\n\r\n" +
                    value + "\r\n";
        }
        head += "--" + boundary +
                "\r\nContent-Disposition: form-data; name=\"file\"; filename=\"recording.wav\"\r\n"
                "Content-Type: audio/wav\r\n\r\n" +
                PCM16WAV::header(m_pcm.size(), 16000, QString());
        const QByteArray closing = "\r\n--" + boundary + "--\r\n";
        // Written over the last call's body, as the engines write over theirs: fresh memory of a recording's
        // size costs the C library's trimming of its heap and a page fault per page, which no dictation pays.
        m_body.resize(0);
        m_body.reserve(head.size() + m_pcm.size() + closing.size());
        m_body += head;
        for (const QByteArray& chunk : std::exchange(m_chunks, {})) {
            m_body += chunk;
        }
        m_body += closing;
        if (!m_curl.post(m_server, "multipart/form-data; boundary=" + boundary, "Bearer k", m_body) ||
            QJsonDocument::fromJson(m_curl.answer())
                .object()
                .value(QStringLiteral("text"))
                .toString()
                .isEmpty()) {
            qFatal("the bare transcription failed");
        }
    }

    void barePost()
    {
        if (!m_curl.post(m_server, m_contentType, "Bearer k", m_multipart)) {
            qFatal("the bare POST failed");
        }
    }

    void socketPost()
    {
        const QByteArray path = m_server.path().isEmpty() ? QByteArray("/") : m_server.path().toUtf8();
        if (!m_bare.post(path, m_contentType, m_multipart)) {
            qFatal("the socket POST failed");
        }
    }

    void clientPost()
    {
        HttpRequest request;
        request.url = m_server;
        request.method = "POST";
        request.body = m_multipart;
        request.setHeader("Content-Type", m_contentType);
        request.setHeader("Authorization", "Bearer k");
        const auto outcome = awaitOutcome(HttpClient::shared().send(std::move(request)));
        if (!outcome.succeeded()) {
            qFatal("the HttpClient POST failed: %s", qPrintable(outcome.errorText()));
        }
    }

    std::function<void()> engineCall(SharedSpeechToTextBackend engine, bool stream)
    {
        return [this, engine, stream] {
            // The stream was made before the clock started, as the microphone fills it in a real dictation.
            SpeechToTextRequest request{
                stream ? SpeechToTextAudio::pcm16Stream(std::exchange(m_stream, {}), 16000)
                       : SpeechToTextAudio::file(QUrl::fromLocalFile(m_wavPath)),
                std::nullopt,
                {}};
            const auto outcome = awaitOutcome(engine->transcribe(std::move(request)));
            if (!outcome.succeeded()) {
                qFatal("%s failed: %s", qPrintable(engine->displayName()), qPrintable(outcome.errorText()));
            }
        };
    }

    QUrl m_server;
    int m_seconds;
    QByteArray m_pcm;
    QString m_wavPath;
    BareHttpExchange m_bare{m_server};
    BareCurlPost m_curl;
    QByteArray m_contentType;
    QByteArray m_multipart;
    std::shared_ptr<PcmChunkChannel> m_stream;
    QList<QByteArray> m_chunks;
    QByteArray m_body; // the bare transcription's
    QList<Contestant> m_contestants;
};

} // namespace

int main(int argc, char** argv)
{
    const LeanHttpServer server(R"({"text":"ok"})");
    if (!server.isRunning()) {
        std::fprintf(stderr, "the loopback server did not start\n");
        return 1;
    }
    QCoreApplication app(argc, argv);
    const int rounds = InterleavedRounds::countFrom(QCoreApplication::arguments(), 100);
    const QTemporaryDir folder;
    for (const int seconds : {2, 10, 30}) {
        Bench bench(server.baseUrl(), folder.path(), seconds);
        bench.run(rounds);
        bench.report(rounds);
    }
    return 0;
}
