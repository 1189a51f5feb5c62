// The two waits a user feels in a dictation, measured in the real application core (a temporary home, the
// keyring of the test session, the X11 desktop: the real hotkey, the real paste into the test's target
// application, which owns the clipboard before every dictation), each beside bare baselines measured in the
// same rounds, in random order, twice (the second bare run is the noise floor):
// - key down (the dictation key pressed through XTest) to the first chunk the microphone captured, on a
//   microphone that delivers in real time, beside a bare libpulse client's first buffer (goal: at most
//   20 ms at the 95th percentile);
// - key release to the text in the target for a 10-second dictation in raw mode, with a lean loopback
//   provider in a child process, beside the same upload from a bare socket and the same paste from a bare
//   clipboard owner; the difference is the application's own time (goal: at most 30 ms at the median and
//   45 ms at the 95th percentile).
// Needs the services of scripts/test.sh and a build with the test hooks (scripts/bench.sh). Arguments:
// --rounds=N (default 20).
#include "AppCore.h"
#include "Core/AppState.h"
#include "Desktop/X11Desktop.h"
#include "Flow/DictationFlow.h"

#include "Backends/Upload/MultipartFormBody.h"
#include "Backends/Upload/PCM16WAV.h"
#include "Dictation/DictationAudioRecorder.h"

#include "AppCoreInternals.h"
#include "BareClipboard.h"
#include "BareHttpExchange.h"
#include "BarePulseCapture.h"
#include "FinishedStream.h"
#include "GoalReport.h"
#include "InterleavedRounds.h"
#include "LeanHttpServer.h"
#include "PacedSoundSource.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "XTestKeyboard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <optional>

namespace {
constexpr int limitMs = 60000;
constexpr int warmUpRounds = 3;
constexpr qint64 dictationBytes = 10 * 32000;
// The default dictation key (right Super), Ctrl and V, by their evdev codes.
constexpr quint16 rightSuper = 126;
constexpr quint16 leftControl = 29;
constexpr quint16 keyV = 47;
const QByteArray transcript = "Hello from the benchmark.";

qint64 now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

// Waits in the event loop as the application does; QTest::qWaitFor would sleep 10 ms between its turns, and
// every hop of a dictation through the main thread would pay for that.
bool spinUntil(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(5);
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

class Bench {
public:
    Bench(const QUrl& provider, const QString& folder, TargetApplication& target)
        : m_target(target)
        , m_bare(provider)
    {
        QByteArray pcm(dictationBytes, Qt::Uninitialized);
        for (qint64 i = 0; i < dictationBytes; ++i) {
            pcm[i] = char((i * 37) & 0xff);
        }
        for (qint64 offset = 0; offset < pcm.size(); offset += 3200) {
            m_chunks.append(pcm.mid(offset, 3200));
        }
        const QString wavPath = folder + QStringLiteral("/recording.wav");
        PCM16WAV::write(pcm, 16000, wavPath);
        QFile wav(wavPath);
        wav.open(QIODevice::ReadOnly);
        MultipartFormBody body;
        body.addField(QStringLiteral("model"), QStringLiteral("whisper-large-v3"));
        body.addField(QStringLiteral("temperature"), QStringLiteral("0"));
        body.addField(QStringLiteral("response_format"), QStringLiteral("verbose_json"));
        m_contentType = body.contentType();
        m_multipart = body.finish(QStringLiteral("recording.wav"), QStringLiteral("audio/wav"), wav.size(),
                                  [&wav](char* destination, qsizetype size) { wav.read(destination, size); });
    }

    ~Bench()
    {
        if (m_core) {
            m_core->shutdown();
        }
    }
    Bench(const Bench&) = delete;
    Bench& operator=(const Bench&) = delete;

    bool start()
    {
        AppCoreOptions options;
        options.credentialService = QStringLiteral("dk.tesk.lumo.bench-%1.credentials")
                                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        options.makeRecorder = [this](std::function<void(double)> onLevel, DiagnosticSink onDiagnostic) {
            return recorder(std::move(onLevel), std::move(onDiagnostic));
        };
        m_core = std::make_unique<AppCore>(X11Desktop::make(), std::move(options));
        m_flow = &AppCoreInternals::flow(*m_core);
        QSignalSpy finished(m_core.get(), &AppCore::bootstrapFinished);
        m_core->start();
        return finished.wait(limitMs) &&
               spinUntil([this] { return logged(QStringLiteral("Hotkey installed")); });
    }

    // Key down to the first chunk, beside a bare capture twice, in random order per round.
    bool measureKeyDown(int rounds)
    {
        m_realMicrophone = true;
        return m_keyDown.run(rounds, warmUpRounds);
    }

    // Key release to the text in the target, beside the bare upload and paste twice, in random order.
    bool measureRelease(int rounds)
    {
        m_realMicrophone = false;
        return m_release.run(rounds, warmUpRounds);
    }

    void report() const
    {
        GoalReport::absolute(QStringLiteral("key down to the first captured chunk"), m_keyDown.contestant(),
                             m_keyDown.baseline(), m_keyDown.baselineAgain(), 0.95, 20, QStringLiteral("ms"));
        for (const auto& [q, goal] : {std::pair{0.5, 30.0}, std::pair{0.95, 45.0}}) {
            GoalReport::excess(QStringLiteral("release to paste in the core, own time"),
                               m_release.contestant(), m_release.baseline(), m_release.baselineAgain(), q,
                               goal, QStringLiteral("ms"));
        }
    }

    // The core's log, oldest first.
    QString log() const
    {
        QStringList lines;
        if (m_core) {
            const QList<AppDebugLogEntry>& entries = m_core->state().debugLogEntries();
            for (auto entry = entries.crbegin(); entry != entries.crend(); ++entry) {
                lines.append(entry->message);
            }
        }
        return lines.join(u'\n');
    }

private:
    bool logged(const QString& message) const
    {
        const QList<AppDebugLogEntry>& entries = m_core->state().debugLogEntries();
        return std::any_of(entries.cbegin(), entries.cend(),
                           [&](const AppDebugLogEntry& entry) { return entry.message == message; });
    }

    bool waitUntilIdle()
    {
        return spinUntil([this] { return !m_core->state().isDictationActive(); });
    }

    // The target has the keyboard and owns the clipboard, as an application the user copied from.
    bool prepareTarget()
    {
        return m_target.copy({{QStringLiteral("text/plain"), QByteArray("what the user copied")}}) &&
               m_target.activate();
    }

    bool waitForText(const QString& text, qint64 after)
    {
        return spinUntil([&] { return m_target.text() == text && m_target.textChangedAt() > after; });
    }

    std::optional<double> keyDownToChunk()
    {
        m_firstChunkAt = -1;
        const qint64 downAt = now();
        m_keyboard.press(rightSuper);
        const bool captured = spinUntil([this] { return m_firstChunkAt >= 0; });
        m_keyboard.release(rightSuper);
        if (!captured || !waitUntilIdle()) {
            return std::nullopt;
        }
        return double(m_firstChunkAt - downAt) / 1e6;
    }

    std::optional<double> releaseToText()
    {
        if (!prepareTarget()) {
            return std::nullopt;
        }
        const QString before = m_target.text();
        m_flow->beginDictationInteraction();
        if (!spinUntil([this] { return m_core->state().isRecording(); })) {
            return std::nullopt;
        }
        const qint64 releasedAt = now();
        m_flow->endDictationInteraction();
        if (!waitForText(before + QString::fromUtf8(transcript), releasedAt) || !waitUntilIdle()) {
            return std::nullopt;
        }
        return double(m_target.textChangedAt() - releasedAt) / 1e6;
    }

    std::optional<double> bareUploadAndPaste()
    {
        if (!prepareTarget()) {
            return std::nullopt;
        }
        const QString before = m_target.text();
        const qint64 startedAt = now();
        if (!m_bare.post("/openai/v1/audio/transcriptions", m_contentType, m_multipart)) {
            return std::nullopt;
        }
        if (!BareClipboard::setText(QString::fromUtf8(transcript))) {
            return std::nullopt;
        }
        m_keyboard.press(leftControl);
        m_keyboard.tap(keyV);
        m_keyboard.release(leftControl);
        if (!waitForText(before + QString::fromUtf8(transcript), startedAt)) {
            return std::nullopt;
        }
        return double(m_target.textChangedAt() - startedAt) / 1e6;
    }

    // The session makes its recorder once; each recording then takes the real microphone or, for the release
    // rounds, hands over the ten seconds at once.
    std::unique_ptr<DictationAudioRecorder> recorder(std::function<void(double)> onLevel,
                                                     DiagnosticSink onDiagnostic)
    {
        // The first level comes with the first buffer the microphone delivered.
        auto timedLevel = [this, onLevel](double level) {
            qint64 unset = -1;
            m_firstChunkAt.compare_exchange_strong(unset, now());
            onLevel(level);
        };
        std::shared_ptr<DictationAudioRecorder> microphone =
            DictationPipeline::microphone(std::move(timedLevel), std::move(onDiagnostic));
        return std::make_unique<ClosureDictationAudioRecorder>(
            [this, microphone] { return m_realMicrophone ? microphone->startRecording() : startedAtOnce(); },
            [this, microphone] {
                return m_realMicrophone ? microphone->stopRecording() : dictationAudio(m_chunks);
            });
    }

    static QCoro::Task<void> startedAtOnce() { co_return; }

    static QCoro::Task<SpeechToTextAudio> dictationAudio(QList<QByteArray> chunks)
    {
        co_return SpeechToTextAudio::pcm16Stream(finishedStream(chunks), 16000);
    }

    TargetApplication& m_target;
    BareHttpExchange m_bare;
    XTestKeyboard m_keyboard;
    QList<QByteArray> m_chunks;
    QByteArray m_contentType;
    QByteArray m_multipart;
    std::unique_ptr<AppCore> m_core;
    DictationFlow* m_flow = nullptr;
    bool m_realMicrophone = false;
    std::atomic<qint64> m_firstChunkAt{-1};
    InterleavedRounds m_keyDown{[this] { return keyDownToChunk(); },
                                []() -> std::optional<double> {
                                    const double time = BarePulseCapture::timeToFirstBuffer(limitMs);
                                    return time < 0 ? std::nullopt : std::optional(time);
                                }};
    InterleavedRounds m_release{[this] { return releaseToText(); }, [this] { return bareUploadAndPaste(); }};
};

} // namespace

int main(int argc, char** argv)
{
    const LeanHttpServer provider(R"({"text":"Hello from the benchmark."})");
    QApplication app(argc, argv);
    if (!provider.isRunning() || qEnvironmentVariableIsEmpty("DISPLAY") ||
        qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(
            stderr, "bench_DictationLatency needs the services of scripts/test.sh (DISPLAY, PULSE_SERVER)\n");
        return 1;
    }
    const int rounds = InterleavedRounds::countFrom(QCoreApplication::arguments(), 20);
    const TemporaryHome home;
    qputenv("LUMO_GROQ_API_ROOT", provider.baseUrl().toString().toUtf8());
    qputenv("GROQ_API_KEY", "gsk_bench-key-0123456789abcdef");
    QTemporaryDir folder;
    const PacedSoundSource microphone;
    TargetApplication target;
    if (!microphone.isReady() || !target.start()) {
        std::fprintf(stderr, "bench_DictationLatency could not set up the microphone or the target\n");
        return 1;
    }
    Bench bench(provider.baseUrl(), folder.path(), target);
    if (!bench.start() || !bench.measureKeyDown(rounds) || !bench.measureRelease(rounds)) {
        std::fprintf(stderr, "bench_DictationLatency: a dictation did not complete. Log:\n%s\n",
                     qPrintable(bench.log()));
        return 1;
    }
    bench.report();
    return 0;
}
