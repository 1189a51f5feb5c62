// Key down to the recording HUD on screen, timed from outside on the real `lumo`: the dictation key pressed
// through XTest while the test's target application has the keyboard and owns a rich clipboard (text, HTML
// and an image, as a copy from a browser or an office program is), until the X server reports the HUD mapped
// (heard on a connection of the benchmark's own as the map happens). Beside it, in the same rounds and in
// random order, the bare equivalent twice (the second is the noise floor): lumo-bare-hud, which maps a window
// of the same kind when it hears its key (right Alt, which Lumo leaves alone), timed the same way. Each
// dictation is let go and runs to its end (a loopback provider answers) before the next round. Goal: at most
// 20 ms at the 95th percentile. Needs the services of scripts/test.sh and a build with the test hooks
// (scripts/bench.sh). Arguments: --rounds=N (default 20).
#include "GoalReport.h"
#include "InterleavedRounds.h"
#include "LoopbackProvider.h"
#include "LumoProcess.h"
#include "MapNotifyProbe.h"
#include "PacedSoundSource.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "X11Windows.h"
#include "XTestKeyboard.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QTest>

#include <cstdio>
#include <functional>

namespace {
constexpr int limitMs = 60000;
// The default dictation key (right Super) and the bare HUD's key (right Alt), by their evdev codes.
constexpr quint16 rightSuper = 126;
constexpr quint16 rightAlt = 100;
constexpr int speakingMs = 800;
// The first recording of a freshly started Lumo begins late (its sound connection and first stream are made
// then): held for only a sentence, it can end before any sample came.
constexpr int firstSpeakingMs = 3000;
const QString transcript = QStringLiteral("Hello from the benchmark.");

// What a copy from a web page puts on the clipboard: the text, its markup and a picture.
QMap<QString, QByteArray> richClipboard()
{
    QImage picture(640, 480, QImage::Format_RGB32);
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            picture.setPixel(x, y, qRgb(x % 256, y % 256, (x * y) % 256));
        }
    }
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QByteArray text =
        QByteArray("A paragraph the user copied from a page, with a picture beside it. ").repeated(20);
    return {{QStringLiteral("text/plain"), text},
            {QStringLiteral("text/html"),
             "<html><body><p>" + text + "</p><img src=\"picture.png\"></body></html>"},
            {QStringLiteral("application/x-qt-image"), png}};
}

class Bench {
public:
    Bench(TargetApplication& target, X11Windows& windows)
        : m_target(target)
        , m_windows(windows)
        , m_clipboard(richClipboard())
    {
    }

    // Press to Lumo's HUD on screen, in milliseconds; the dictation then runs to its end.
    std::optional<double> lumoRound(int holdMs = speakingMs)
    {
        const qsizetype completed = completions();
        const std::optional<double> shown = pressUntilShown(rightSuper, QStringLiteral("lumo"));
        QTest::qWait(holdMs);
        m_keyboard.release(rightSuper);
        if (!shown) {
            return fail("Lumo's HUD did not show");
        }
        if (!QTest::qWaitFor([&] { return completions() > completed && !anyShown(QStringLiteral("lumo")); },
                             limitMs)) {
            return fail("Lumo's dictation did not end with the HUD gone");
        }
        return shown;
    }

    std::optional<double> bareRound()
    {
        const std::optional<double> shown = pressUntilShown(rightAlt, QStringLiteral("lumo-bare-hud"));
        m_keyboard.release(rightAlt);
        if (!shown) {
            return fail("the bare HUD did not show");
        }
        if (!QTest::qWaitFor([&] { return !anyShown(QStringLiteral("lumo-bare-hud")); }, limitMs)) {
            return fail("the bare HUD did not go");
        }
        return shown;
    }

private:
    static std::optional<double> fail(const char* reason)
    {
        std::fprintf(stderr, "bench_KeyToHUD: %s\n", reason);
        return std::nullopt;
    }

    // Dictations that came to an end, whatever their end: the HUD's timing does not depend on it.
    static qsizetype completions()
    {
        const QStringList messages = LumoProcess::logMessages();
        return messages.filter(QStringLiteral("Dictation completed.")).size() +
               messages.filter(QStringLiteral("Dictation failed")).size();
    }

    // The program's windows the window manager leaves alone (the HUD; Lumo's main window is managed).
    bool anyShown(const QString& windowClass)
    {
        const QList<quint32> windows = m_windows.windowsOfClass(windowClass);
        return std::any_of(windows.cbegin(), windows.cend(), [&](quint32 window) {
            return m_windows.isOverrideRedirect(window) && m_windows.isViewable(window);
        });
    }

    // The target gets the keyboard and the rich clipboard, then the key goes down; the time until a window
    // of the program that the window manager leaves alone is mapped.
    std::optional<double> pressUntilShown(quint16 key, const QString& windowClass)
    {
        if (!m_target.copy(m_clipboard) || !m_target.activate()) {
            return fail("the target did not take the clipboard and the keyboard");
        }
        m_probe.clear();
        QElapsedTimer clock;
        clock.start();
        m_keyboard.press(key);
        return m_probe.millisecondsUntilMapped(clock, windowClass, limitMs);
    }

    TargetApplication& m_target;
    X11Windows& m_windows;
    const QMap<QString, QByteArray> m_clipboard;
    XTestKeyboard m_keyboard;
    MapNotifyProbe m_probe;
};
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("DISPLAY") || qEnvironmentVariableIsEmpty("PULSE_SERVER")) {
        std::fprintf(stderr,
                     "bench_KeyToHUD needs the services of scripts/test.sh (DISPLAY, PULSE_SERVER)\n");
        return 1;
    }
    const int rounds = InterleavedRounds::countFrom(QCoreApplication::arguments(), 20);
    const TemporaryHome home;
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    LoopbackProvider provider(transcript);
    const PacedSoundSource microphone;
    TargetApplication target;
    X11Windows windows;
    if (!provider.isRunning() || !microphone.isReady() || !target.start() || !windows.isConnected()) {
        std::fprintf(stderr, "bench_KeyToHUD could not set up the provider, the microphone or the target\n");
        return 1;
    }
    qputenv("LUMO_GROQ_API_ROOT", provider.baseUrl().toString().toUtf8());
    qputenv("GROQ_API_KEY", "gsk_bench-key-0123456789abcdef");
    LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
    LumoProcess bare(QStringLiteral(LUMO_BARE_HUD));
    if (!lumo.start() || !LumoProcess::waitForLogMessage(QStringLiteral("Hotkey installed")) ||
        !bare.start()) {
        std::fprintf(stderr, "bench_KeyToHUD: Lumo or the bare HUD did not start\n");
        return 1;
    }
    // Without a tray Lumo opens its main window at start, which takes the keyboard when it comes up: the
    // target gets it back only after that.
    if (!QTest::qWaitFor(
            [&] {
                return !windows.viewableWindows(QStringLiteral("lumo"), QStringLiteral("Lumo")).isEmpty();
            },
            limitMs)) {
        std::fprintf(stderr, "bench_KeyToHUD: Lumo's main window did not open\n");
        return 1;
    }

    Bench bench(target, windows);
    if (!bench.lumoRound(firstSpeakingMs)) {
        std::fprintf(stderr, "bench_KeyToHUD: the first dictation did not end. Log:\n%s\n",
                     qPrintable(LumoProcess::logMessages().join(u'\n')));
        return 1;
    }
    InterleavedRounds shows([&] { return bench.lumoRound(); }, [&] { return bench.bareRound(); });
    if (!shows.run(rounds, 2)) {
        std::fprintf(stderr, "bench_KeyToHUD: a round did not finish. Log:\n%s\n",
                     qPrintable(LumoProcess::logMessages().join(u'\n')));
        return 1;
    }
    GoalReport::absolute(QStringLiteral("key down to the HUD on screen, with a rich clipboard owner"),
                         shows.contestant(), shows.baseline(), shows.baselineAgain(), 0.95, 20,
                         QStringLiteral("ms"));
    lumo.terminate();
    bare.terminate();
    return 0;
}
