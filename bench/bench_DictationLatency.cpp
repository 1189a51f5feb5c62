// The two waits a user feels in a dictation, measured in the real application core (a temporary home, the
// keyring of the test session, a lean loopback provider in a child process), each beside a baseline measured
// in the same run, round by round:
// - key release to paste of a 10-second dictation in raw mode, beside a bare POST of the same upload to the
//   same provider (the provider's time); the difference is the application's own time (goal: at most 30 ms at
//   the median);
// - key down (the dictation key pressed through XTest) to the first chunk the microphone captured, beside the
//   microphone alone (a capture started, to its first buffer) (goal: at most 20 ms at the 95th percentile on
//   a quiet machine).
// Needs the services of scripts/test.sh (X display, session bus with keyring, sound server with the pipe
// microphone). Arguments: --rounds=N (default 30).
#include "AppCore.h"
#include "Core/AppState.h"
#include "Desktop/X11Desktop.h"
#include "Flow/DictationFlow.h"

#include "Backends/Upload/MultipartFormBody.h"
#include "Backends/Upload/PCM16WAV.h"
#include "Dictation/DictationAudioRecorder.h"
#include "Platform/MicrophoneCapture.h"

#include "AppCoreInternals.h"
#include "FinishedStream.h"
#include "LeanHttpServer.h"
#include "PacedMicrophone.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestMicrophone.h"
#include "XTestKeyboard.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QUuid>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {
constexpr int limitMs = 60000;
constexpr int warmUpRounds = 3;
constexpr qint64 dictationBytes = 10 * 32000;
// The default dictation key, the right Super key, by its evdev code.
constexpr quint16 rightSuper = 126;

double quantile(QList<double> values, double q)
{
    std::sort(values.begin(), values.end());
    return values.at(qsizetype(q * double(values.size() - 1) + 0.5));
}

// Waits in the event loop as the application does; QTest::qWaitFor would sleep 10 ms between its turns, and
// every hop of a dictation through the main thread would pay for that.
bool spinUntil(const std::function<bool()>& done)
{
    QTimer wake;
    wake.start(100);
    const QDeadlineTimer deadline(limitMs);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return true;
}

// The paste chord as a target takes it at once, remembering when the chord went out.
class TimedPasteKeys final : public SyntheticPaste {
public:
    QElapsedTimer* clock = nullptr;
    QList<qint64> chordsAt;

    QCoro::Task<void> catchUp() override { co_return; }
    PasteTarget focusedTarget() override { return {}; }

    bool postPasteChord(const PasteTarget&) override
    {
        chordsAt.append(clock->nsecsElapsed());
        QMetaObject::invokeMethod(
            this, [this] { Q_EMIT targetTookClipboard(); }, Qt::QueuedConnection);
        return true;
    }
};

class Bench {
public:
    Bench(const QUrl& provider, const QString& folder)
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
        QUrl upload = provider;
        upload.setPath(QStringLiteral("/openai/v1/audio/transcriptions"));
        m_bareRequest.setUrl(upload);
        m_bareRequest.setRawHeader("Content-Type", body.contentType());
        m_bareRequest.setRawHeader("Authorization", "Bearer k");
        m_multipart = body.finish(QStringLiteral("recording.wav"), QStringLiteral("audio/wav"), wav.size(),
                                  [&wav](char* destination, qsizetype size) { wav.read(destination, size); });
        m_clock.start();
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
        // The real X11 desktop for the dictation key pressed through XTest; paste keys that note the time of
        // each chord, an editor in front and no sounds.
        DesktopServices desktop = X11Desktop::make();
        auto keys = std::make_unique<TimedPasteKeys>();
        keys->clock = &m_clock;
        m_keys = keys.get();
        desktop.pasteKeys = std::move(keys);
        auto applications = std::make_shared<FixedDesktopApplications>();
        applications->front =
            DesktopApplication{QStringLiteral("bench-editor"), QStringLiteral("Editor"), false};
        desktop.applications = std::move(applications);
        desktop.sounds = std::make_unique<RecordingEventSounds>();
        m_core = std::make_unique<AppCore>(std::move(desktop), std::move(options));
        m_flow = &AppCoreInternals::flow(*m_core);
        QSignalSpy finished(m_core.get(), &AppCore::bootstrapFinished);
        m_core->start();
        return finished.wait(limitMs) && spinUntil([this] { return hotkeyInstalled(); });
    }

    // Key release to paste, beside the bare upload, one of each per round.
    bool measureRelease(int rounds)
    {
        m_realMicrophone = false;
        for (int round = 0; round < warmUpRounds + rounds; ++round) {
            const double bare = barePost();
            const qsizetype chords = m_keys->chordsAt.size();
            m_flow->beginDictationInteraction();
            if (bare < 0 || !spinUntil([this] { return m_core->state().isRecording(); })) {
                return false;
            }
            const qint64 releasedAt = m_clock.nsecsElapsed();
            m_flow->endDictationInteraction();
            if (!spinUntil([&] { return m_keys->chordsAt.size() > chords; }) || !waitUntilReady()) {
                return false;
            }
            if (round >= warmUpRounds) {
                m_bareUpload.append(bare);
                m_releaseToPaste.append(double(m_keys->chordsAt.constLast() - releasedAt) / 1e6);
            }
        }
        return true;
    }

    // Key down to the first chunk, beside the microphone alone, one of each per round.
    bool measureKeyDown(int rounds)
    {
        m_realMicrophone = true;
        XTestKeyboard keyboard;
        for (int round = 0; round < warmUpRounds + rounds; ++round) {
            const double bare = microphoneAlone();
            m_firstChunkAt = -1;
            const qint64 downAt = m_clock.nsecsElapsed();
            keyboard.press(rightSuper);
            const bool captured = spinUntil([this] { return m_firstChunkAt >= 0; });
            keyboard.release(rightSuper);
            if (bare < 0 || !captured || !waitUntilReady()) {
                return false;
            }
            if (round >= warmUpRounds) {
                m_microphoneStart.append(bare);
                m_keyDownToChunk.append(double(m_firstChunkAt - downAt) / 1e6);
            }
        }
        return true;
    }

    void report() const
    {
        QList<double> own;
        QList<double> startOwn;
        for (qsizetype round = 0; round < m_releaseToPaste.size(); ++round) {
            own.append(m_releaseToPaste[round] - m_bareUpload[round]);
        }
        for (qsizetype round = 0; round < m_keyDownToChunk.size(); ++round) {
            startOwn.append(m_keyDownToChunk[round] - m_microphoneStart[round]);
        }
        std::printf("key release to paste, 10 s raw dictation, %lld rounds (median, 95th percentile):\n",
                    static_cast<long long>(own.size()));
        std::printf("  release to paste   %7.2f ms %7.2f ms\n", quantile(m_releaseToPaste, 0.5),
                    quantile(m_releaseToPaste, 0.95));
        std::printf("  provider (bare)    %7.2f ms %7.2f ms\n", quantile(m_bareUpload, 0.5),
                    quantile(m_bareUpload, 0.95));
        std::printf("  own time           %7.2f ms %7.2f ms   (goal: median at most 30 ms)\n",
                    quantile(own, 0.5), quantile(own, 0.95));
        std::printf("key down to the first captured chunk, %lld rounds (median, 95th percentile):\n",
                    static_cast<long long>(startOwn.size()));
        std::printf("  key down to chunk  %7.2f ms %7.2f ms   (goal: 95th percentile at most 20 ms)\n",
                    quantile(m_keyDownToChunk, 0.5), quantile(m_keyDownToChunk, 0.95));
        std::printf("  microphone alone   %7.2f ms %7.2f ms\n", quantile(m_microphoneStart, 0.5),
                    quantile(m_microphoneStart, 0.95));
        std::printf("  difference         %7.2f ms %7.2f ms\n", quantile(startOwn, 0.5),
                    quantile(startOwn, 0.95));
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
    bool hotkeyInstalled() const
    {
        const QList<AppDebugLogEntry>& entries = m_core->state().debugLogEntries();
        return std::any_of(entries.cbegin(), entries.cend(), [](const AppDebugLogEntry& entry) {
            return entry.message == QLatin1String("Hotkey installed");
        });
    }

    bool waitUntilReady()
    {
        return spinUntil([this] { return !m_core->state().isDictationActive(); });
    }

    // The session makes its recorder once; each recording then takes the real microphone or, for the paste
    // rounds, hands over the ten seconds at once.
    std::unique_ptr<DictationAudioRecorder> recorder(std::function<void(double)> onLevel,
                                                     DiagnosticSink onDiagnostic)
    {
        // The level is the last thing the audio thread works out before it hands the chunk over.
        auto timedLevel = [this, onLevel](double level) {
            qint64 unset = -1;
            m_firstChunkAt.compare_exchange_strong(unset, m_clock.nsecsElapsed());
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

    // Milliseconds of the same upload without the application; negative when it failed.
    double barePost()
    {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = m_manager.post(m_bareRequest, m_multipart);
        QEventLoop loop;
        QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
        loop.exec();
        reply->readAll();
        reply->deleteLater();
        return reply->error() == QNetworkReply::NoError ? double(clock.nsecsElapsed()) / 1e6 : -1;
    }

    // Milliseconds from starting a capture to its first buffer; negative when it failed.
    static double microphoneAlone()
    {
        std::atomic<qint64> firstAt{-1};
        QElapsedTimer clock;
        MicrophoneCapture::Handlers handlers;
        handlers.onBuffer = [&](const char*, std::size_t) {
            qint64 unset = -1;
            firstAt.compare_exchange_strong(unset, clock.nsecsElapsed());
        };
        clock.start();
        try {
            MicrophoneCapture capture(std::move(handlers));
            const bool captured = spinUntil([&] { return firstAt >= 0; });
            capture.stop();
            return captured ? double(firstAt) / 1e6 : -1;
        } catch (const MicrophoneCaptureError&) {
            return -1;
        }
    }

    QElapsedTimer m_clock;
    QList<QByteArray> m_chunks;
    QNetworkAccessManager m_manager;
    QNetworkRequest m_bareRequest;
    QByteArray m_multipart;
    std::unique_ptr<AppCore> m_core;
    DictationFlow* m_flow = nullptr;
    TimedPasteKeys* m_keys = nullptr;
    bool m_realMicrophone = false;
    std::atomic<qint64> m_firstChunkAt{-1};
    QList<double> m_releaseToPaste;
    QList<double> m_bareUpload;
    QList<double> m_keyDownToChunk;
    QList<double> m_microphoneStart;
};

int roundsFrom(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.startsWith(QLatin1String("--rounds="))) {
            return std::max(1, argument.mid(9).toInt());
        }
    }
    return 30;
}
} // namespace

int main(int argc, char** argv)
{
    const LeanHttpServer provider(R"({"text":"Hello from the benchmark."})");
    QApplication app(argc, argv);
    if (!provider.isRunning() || qEnvironmentVariableIsEmpty("DISPLAY") || TestMicrophone::fifo().isEmpty()) {
        std::fprintf(stderr, "bench_DictationLatency needs the services of scripts/test.sh (DISPLAY, "
                             "PULSE_SERVER, LUMO_TEST_MIC_FIFO)\n");
        return 1;
    }
    const int rounds = roundsFrom(QCoreApplication::arguments());
    const TemporaryHome home;
    qputenv("LUMO_GROQ_API_ROOT", provider.baseUrl().toString().toUtf8());
    qputenv("GROQ_API_KEY", "gsk_bench-key-0123456789abcdef");
    QTemporaryDir folder;
    const PacedMicrophone microphone;
    Bench bench(provider.baseUrl(), folder.path());
    if (!bench.start() || !bench.measureRelease(rounds) || !bench.measureKeyDown(rounds)) {
        std::fprintf(stderr, "bench_DictationLatency: a dictation did not complete. Log:\n%s\n",
                     qPrintable(bench.log()));
        return 1;
    }
    bench.report();
    return 0;
}
