// Key release to the text in the target application, timed from outside on the real `lumo`: the dictation
// key pressed and released through XTest, a microphone that delivers in real time, a transcription provider
// written apart from Lumo (a Python HTTP server on loopback, which says when each request arrived and when
// it answered), and the test's target application, which owns the clipboard before every dictation and says
// when its text changed. Lumo's own share of a dictation is the time from release to the text in the target
// less the provider's own time (from the whole upload in to the answer out).
//
// Beside it, in the same rounds and in random order, the bare equivalent twice (the second is the noise
// floor): the same upload sent by a bare socket to the same provider, then the transcript put on the
// clipboard by a bare clipboard owner (a process of its own that answers at once, as Lumo is) and pasted into
// the same target with the same chord. The bare round is the floor every paste
// pays (the upload's transfer, the target's fetch of the clipboard and its redraw); what Lumo adds on top of
// it is its own share. Goals: that share at most 30 ms at the median and 45 ms at the 95th percentile. Needs
// the services of scripts/test.sh and a build with the test hooks (scripts/bench.sh). Arguments: --rounds=N
// (default 16).
#include "BareClipboardOwner.h"
#include "BareHttpExchange.h"
#include "GoalReport.h"
#include "InterleavedRounds.h"
#include "LoopbackProvider.h"
#include "LumoProcess.h"
#include "PacedSoundSource.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "X11Windows.h"
#include "XTestKeyboard.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QTest>

#include <algorithm>
#include <cstdio>

namespace {
constexpr int limitMs = 60000;
// The default dictation key (right Super), Ctrl and V, by their evdev codes.
constexpr quint16 rightSuper = 126;
constexpr quint16 leftControl = 29;
constexpr quint16 keyV = 47;
// How long the key is held: a short sentence.
constexpr int speakingMs = 800;
// The first recording of a freshly started Lumo begins late (its sound connection and first stream are made
// then): held for only a sentence, it can end before any sample came.
constexpr int firstSpeakingMs = 3000;
const QString transcript = QStringLiteral("Hello from the benchmark.");

qint64 now()
{
    timespec time{};
    clock_gettime(CLOCK_MONOTONIC, &time);
    return qint64(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}

class Bench {
public:
    Bench(LoopbackProvider& provider, TargetApplication& target, X11Windows& windows,
          BareClipboardOwner& clipboard)
        : m_provider(provider)
        , m_target(target)
        , m_windows(windows)
        , m_bare(provider.baseUrl())
        , m_clipboard(clipboard)
    {
    }

    // One dictation through Lumo, the key held `holdMs`; its share in milliseconds, or none when it did not
    // land.
    std::optional<double> lumoRound(int holdMs = speakingMs)
    {
        if (!prepareTarget()) {
            return fail("the target did not take the clipboard and the keyboard");
        }
        const qsizetype requests = m_provider.requests().size();
        const qsizetype completed =
            LumoProcess::logMessages().filter(QStringLiteral("Dictation completed.")).size();
        const QString before = m_target.text();
        m_keyboard.press(rightSuper);
        QTest::qWait(holdMs);
        const qint64 releasedAt = now();
        m_keyboard.release(rightSuper);
        if (!waitForText(before + transcript, releasedAt)) {
            std::fprintf(stderr, "bench_ReleaseToPaste: the target holds \"%s\" after \"%s\"\n",
                         qPrintable(m_target.text()), qPrintable(before));
            return fail("Lumo's transcript did not land in the target");
        }
        if (!m_provider.waitForRequests(requests + 1, limitMs)) {
            return fail("the provider did not see Lumo's upload");
        }
        const LoopbackProvider::Request request = m_provider.requests().constLast();
        m_uploadBytes = request.bytes;
        // The dictation ends (the clipboard put back) before the next round begins.
        if (!QTest::qWaitFor(
                [&] {
                    return LumoProcess::logMessages().filter(QStringLiteral("Dictation completed.")).size() >
                           completed;
                },
                limitMs)) {
            return fail("Lumo's dictation did not complete");
        }
        QTest::qWait(500);
        return double(m_target.textChangedAt() - releasedAt) / 1e6 - request.processingMilliseconds();
    }

    // The same upload and paste with nothing of Lumo's; the bare share in milliseconds.
    std::optional<double> bareRound()
    {
        if (!prepareTarget()) {
            return fail("the target did not take the clipboard and the keyboard");
        }
        const qsizetype requests = m_provider.requests().size();
        const QString before = m_target.text();
        const QByteArray body(std::max<qint64>(m_uploadBytes, 1), 'w');
        const qint64 startedAt = now();
        const std::optional<QByteArray> answer =
            m_bare.post("/openai/v1/audio/transcriptions", "multipart/form-data; boundary=x", body);
        if (!answer) {
            return fail("the bare upload failed");
        }
        if (!m_clipboard.setText(transcript)) {
            return fail("the bare clipboard owner did not take the clipboard");
        }
        m_keyboard.press(leftControl);
        m_keyboard.tap(keyV);
        m_keyboard.release(leftControl);
        if (!waitForText(before + transcript, startedAt)) {
            return fail("the bare paste did not land in the target");
        }
        if (!m_provider.waitForRequests(requests + 1, limitMs)) {
            return fail("the provider did not see the bare upload");
        }
        const double processing = m_provider.requests().constLast().processingMilliseconds();
        QTest::qWait(500);
        return double(m_target.textChangedAt() - startedAt) / 1e6 - processing;
    }

private:
    static std::optional<double> fail(const char* reason)
    {
        std::fprintf(stderr, "bench_ReleaseToPaste: %s\n", reason);
        return std::nullopt;
    }

    // The target has the keyboard and owns the clipboard, as an application the user copied from. It is
    // made active through the window manager, as a person's click makes it, and the key goes down once the
    // window manager names it active: Lumo takes the window it names for the one dictated into (at the first
    // round that was still Lumo's own main window, and the text went there).
    bool prepareTarget()
    {
        if (!m_target.copy({{QStringLiteral("text/plain"), QByteArray("what the user copied")}})) {
            return false;
        }
        m_windows.requestActivation(m_target.window());
        return QTest::qWaitFor([this] { return m_windows.activeWindow() == m_target.window(); }, limitMs) &&
               m_target.activate();
    }

    bool waitForText(const QString& text, qint64 after)
    {
        return QTest::qWaitFor([&] { return m_target.text() == text && m_target.textChangedAt() > after; },
                               limitMs);
    }

    LoopbackProvider& m_provider;
    TargetApplication& m_target;
    X11Windows& m_windows;
    BareHttpExchange m_bare;
    BareClipboardOwner& m_clipboard;
    XTestKeyboard m_keyboard;
    qint64 m_uploadBytes = 0;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr,
                     "bench_ReleaseToPaste needs the services of scripts/test.sh (DISPLAY, PULSE_SERVER)\n");
        return 1;
    }
    const int rounds = InterleavedRounds::countFrom(QCoreApplication::arguments(), 16);
    const TemporaryHome home;
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    LoopbackProvider provider(transcript);
    const PacedSoundSource microphone;
    TargetApplication target;
    BareClipboardOwner clipboard;
    if (!provider.isRunning() || !microphone.isReady() || !target.start() || !clipboard.start()) {
        std::fprintf(stderr,
                     "bench_ReleaseToPaste could not set up the provider, the microphone, the target or the "
                     "bare clipboard owner\n");
        return 1;
    }
    qputenv("LUMO_GROQ_API_ROOT", provider.baseUrl().toString().toUtf8());
    qputenv("GROQ_API_KEY", "gsk_bench-key-0123456789abcdef");
    LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
    if (!lumo.start() || !LumoProcess::waitForLogMessage(QStringLiteral("Hotkey installed"))) {
        std::fprintf(stderr, "bench_ReleaseToPaste: Lumo did not install its dictation key\n");
        return 1;
    }

    // Without a tray Lumo opens its main window at start, which takes the keyboard when it comes up: the
    // target gets it back only after that, or the first paste goes to Lumo's own window.
    X11Windows windows;
    if (!QTest::qWaitFor(
            [&] {
                return !windows.viewableWindows(QStringLiteral("lumo"), QStringLiteral("Lumo")).isEmpty();
            },
            limitMs)) {
        std::fprintf(stderr, "bench_ReleaseToPaste: Lumo's main window did not open\n");
        return 1;
    }

    Bench bench(provider, target, windows, clipboard);
    // A first dictation of each outside the rounds: connections, libraries and caches are warm in both.
    if (!bench.lumoRound(firstSpeakingMs) || !bench.bareRound()) {
        std::fprintf(stderr, "bench_ReleaseToPaste: the first dictation did not land. Log:\n%s\n",
                     qPrintable(LumoProcess::logMessages().join(u'\n')));
        return 1;
    }
    InterleavedRounds dictations([&] { return bench.lumoRound(); }, [&] { return bench.bareRound(); });
    if (!dictations.run(rounds)) {
        std::fprintf(stderr, "bench_ReleaseToPaste: a dictation did not land. Log:\n%s\n",
                     qPrintable(LumoProcess::logMessages().join(u'\n')));
        return 1;
    }
    for (const auto& [q, goal] : {std::pair{0.5, 30.0}, std::pair{0.95, 45.0}}) {
        GoalReport::excess(
            QStringLiteral("release to paste from outside, Lumo's share beyond the bare paste"),
            dictations.contestant(), dictations.baseline(), dictations.baselineAgain(), q, goal,
            QStringLiteral("ms"));
    }
    lumo.terminate();
    return 0;
}
