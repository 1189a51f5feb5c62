// A settings toggle ("Play sounds", as the settings window makes it) measured by the longest time the main
// thread was kept from its event loop, from the change until the configuration reload it causes has run and
// the event loop has been idle for a while: the whole change (the record stored and announced, the reload)
// against what a bare Qt program does for the same toggle: the same record written to the same file through
// QSettings, which replaces the file whole and syncs it to disk as Lumo's store does. Rounds of one whole
// change between two bare ones in random order (the second bare one is the noise floor). The ratio is what
// Lumo adds to the longest stall a settings edit causes (goal: at most 1.5x).
#include "AppCore.h"
#include "Core/AppState.h"
#include "Desktop/X11Desktop.h"
#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include "GoalReport.h"
#include "InterleavedRounds.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>

namespace {
constexpr int rounds = 30;
constexpr int warmUpRounds = 3;
// How long the event loop runs after the change: long enough for what the reload leaves to the event loop
// (the answers that come off the main thread) to be applied.
constexpr int settleMs = 150;

// The longest gap between two turns of the event loop while `change` runs and the loop runs after it, in
// milliseconds: a zero-interval timer fires once per turn, so a gap is the time one turn's work took.
// `finished` says when the change's own work is over; the loop then runs settleMs more.
double longestStall(const std::function<void()>& change, const std::function<bool()>& finished)
{
    QElapsedTimer clock;
    qint64 last = 0;
    qint64 longest = 0;
    QTimer turns;
    turns.setInterval(0);
    QObject::connect(&turns, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        longest = std::max(longest, now - last);
        last = now;
    });
    clock.start();
    turns.start();
    change();
    longest = std::max(longest, clock.nsecsElapsed() - last);
    last = clock.nsecsElapsed();
    QElapsedTimer settling;
    bool settled = false;
    while (!settled) {
        QApplication::processEvents(QEventLoop::AllEvents);
        if (!settling.isValid() && finished()) {
            settling.start();
        }
        settled = settling.isValid() && settling.elapsed() >= settleMs;
    }
    turns.stop();
    return double(longest) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // A cloud engine that can be configured without the keyring or the network.
    qputenv("GROQ_API_KEY", "gsk_bench-settings-toggle-0123456789");
    AppCore core(X11Desktop::make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.bench.credentials")});
    QSignalSpy bootstrapped(&core, &AppCore::bootstrapFinished);
    core.start();
    if (!bootstrapped.wait(60000) || !core.state().backend()) {
        std::fprintf(stderr, "bench_SettingsToggle: the application did not start with its engine\n");
        return 1;
    }

    // The log keeps only its latest lines, so a reload is told by the line as it is written.
    bool reloaded = false;
    QObject::connect(&core.state(), &AppState::debugLogEntriesChanged, &core, [&core, &reloaded] {
        const QList<AppDebugLogEntry>& entries = core.state().debugLogEntries();
        reloaded = reloaded || (!entries.isEmpty() &&
                                entries.constFirst().message == QLatin1String("Reloading configuration"));
    });
    const auto whole = [&core, &reloaded] {
        reloaded = false;
        return longestStall(
            [&core] {
                core.updateSettings(
                    [](LumoAppSettings& settings) { settings.playSounds = !settings.playSounds; });
            },
            [&reloaded] { return reloaded; });
    };
    // The bare program's record in both states, made beforehand: it keeps its settings as these bytes.
    LumoAppSettings settings = core.state().settings();
    const QByteArray asStarted = settings.encode();
    settings.playSounds = !settings.playSounds;
    const QByteArray toggled = settings.encode();
    const QString file = UserDefaults::standard().filePath();
    bool bareToggled = false;
    const auto bare = [&] {
        return longestStall(
            [&] {
                bareToggled = !bareToggled;
                QSettings stored(file, QSettings::IniFormat);
                stored.setValue(LumoDefaultsKeys::settings(), bareToggled ? toggled : asStarted);
                stored.sync();
            },
            [] { return true; });
    };

    InterleavedRounds toggles([&] { return std::optional(whole()); }, [&] { return std::optional(bare()); });
    toggles.run(InterleavedRounds::countFrom(app.arguments(), rounds), warmUpRounds);
    core.shutdown();
    GoalReport::ratio(QStringLiteral("longest main-thread stall of a settings toggle against a bare program "
                                     "writing the same file"),
                      toggles.contestant(), toggles.baseline(), toggles.baselineAgain(), 1.5,
                      QStringLiteral("ms"));
    return 0;
}
