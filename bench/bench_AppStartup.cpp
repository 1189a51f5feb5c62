// Lumo's start-up and idle cost on the X display, beside a bare Qt program that shows only a tray icon and a
// popup under it on a click (lumo-bare-tray-icon), started and measured the same way: time from the start of
// the process until its popup answers a click made the moment its icon sits in the tray (rounds of one Lumo
// start between two bare starts, in random order; the two bare starts give the noise floor), resident memory
// once start-up is over and again after ten rounds of opening and closing every window, and processor time
// over a minute of idling. Needs the services of scripts/test.sh (an X display, a session bus) and the trayer
// tray host. Arguments: --rounds=N (default 12).
#include "AsyncTest.h"
#include "GoalReport.h"
#include "InterleavedRounds.h"
#include "LumoProcess.h"
#include "MapNotifyProbe.h"
#include "TemporaryHome.h"
#include "X11Windows.h"
#include "XTestPointer.h"
#include "Xdotool.h"

#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoSettingsStore.h"

#include "DictationHistory/DictationHistoryStore.h"

#include "Platform/UserDefaults.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTest>
#include <QThread>

#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {
constexpr int limitMs = 60000;
constexpr int idleSeconds = 60;
constexpr int windowRounds = 10;
const QString bareClass = QStringLiteral("lumo-bare-tray");

std::optional<quint32> trayedIcon(X11Windows& windows, const QString& windowClass)
{
    const QList<quint32> hosts = windows.windowsOfClass(QStringLiteral("trayer"));
    for (const quint32 icon : windows.windowsOfClass(windowClass)) {
        for (const quint32 host : hosts) {
            if (windows.isDescendant(icon, host)) {
                return icon;
            }
        }
    }
    return std::nullopt;
}

double residentMegabytes(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) {
        return 0;
    }
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:")) {
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
        }
    }
    return 0;
}

// User and system time of the process so far, in seconds.
double processorSeconds(qint64 pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) {
        return 0;
    }
    const QByteArray text = stat.readAll();
    // Fields after the command name (which may hold spaces) start behind its closing parenthesis.
    const QList<QByteArray> fields = text.mid(text.lastIndexOf(')') + 2).split(' ');
    const double ticks = fields.value(11).toDouble() + fields.value(12).toDouble();
    return ticks / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

struct Started {
    std::unique_ptr<LumoProcess> process;
    double milliseconds = 0;
};

// Starts the program and looks for its icon in the tray every millisecond (both programs alike).
Started startUntilInTray(X11Windows& windows, const QString& executable, const QStringList& arguments,
                         const QString& windowClass)
{
    Started started{std::make_unique<LumoProcess>(executable)};
    QElapsedTimer timer;
    timer.start();
    if (!started.process->start(arguments)) {
        qFatal("%s did not start", qPrintable(windowClass));
    }
    while (!trayedIcon(windows, windowClass)) {
        if (timer.hasExpired(limitMs)) {
            qFatal("%s did not show its tray icon", qPrintable(windowClass));
        }
        QThread::usleep(1000);
    }
    started.milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return started;
}

// Starts the program, clicks its icon the moment it sits in the tray, and waits until the popup that the
// click opens is on screen (both programs alike): an icon that does not answer yet counts as not started.
// The popup's arrival is heard from the X server as it is mapped: walking the window tree to find it took
// longer the more windows a program has, and Lumo has more than the bare program.
Started startUntilPopupAnswers(X11Windows& windows, XTestPointer& pointer, MapNotifyProbe& probe,
                               const QString& executable, const QString& windowClass)
{
    Started started{std::make_unique<LumoProcess>(executable)};
    QElapsedTimer timer;
    timer.start();
    if (!started.process->start()) {
        qFatal("%s did not start", qPrintable(windowClass));
    }
    const auto poll = [&](const std::function<bool()>& done, const char* what) {
        while (!done()) {
            if (timer.hasExpired(limitMs)) {
                qFatal("%s: %s", qPrintable(windowClass), what);
            }
            QThread::usleep(1000);
        }
    };
    std::optional<QRect> icon;
    std::optional<quint32> trayed;
    poll(
        [&] {
            trayed = trayedIcon(windows, windowClass);
            icon = trayed ? windows.geometryOnScreen(*trayed) : std::nullopt;
            return icon && !icon->isEmpty();
        },
        "the icon did not come to the tray");
    // A click where the tray host no longer has the icon (it may move it after taking it in) is no click on
    // the icon: the click goes once the pointer is on the icon.
    poll(
        [&] {
            icon = windows.geometryOnScreen(*trayed);
            pointer.moveTo(icon ? icon->center() : QPoint());
            return windows.windowUnderPointer() == *trayed;
        },
        "the pointer did not get onto the icon");
    probe.clear();
    pointer.click();
    const std::optional<double> shown =
        probe.millisecondsUntilMapped(timer, windowClass, int(limitMs - timer.elapsed()), *trayed);
    if (!shown) {
        qFatal("%s: the popup did not answer the click on the icon", qPrintable(windowClass));
    }
    started.milliseconds = *shown;
    return started;
}

void fillHistory()
{
    LumoAppSettings settings = LumoSettingsStore().load();
    settings.historyLimit = LumoSettingsDraft::maximumHistoryLimit;
    LumoSettingsStore().save(settings);
    const DictationHistoryStore store(DictationHistoryStore::defaultFilePath(), settings.historyLimit);
    for (qint64 item = 0; item < settings.historyLimit; ++item) {
        const auto added = awaitOutcome(store.add(
            QStringLiteral("Dictated sentence number %1, about as long as a sentence usually is.").arg(item),
            QStringLiteral("Dictated sentence number %1, cleaned up.").arg(item), QStringLiteral("groq"),
            QStringLiteral("Clean text"),
            item % 3 ? QStringLiteral("Firefox") : QStringLiteral("Text Editor"), QStringLiteral("en"),
            std::nullopt, 4.5, 0.8, DictationInsertionStatus::inserted));
        if (!added.value || !*added.value) {
            qFatal("the history could not be written");
        }
    }
}

bool waitFor(const std::function<bool()>& done)
{
    return QTest::qWaitFor(done, limitMs);
}

// Lumo's viewable windows that `isWanted` picks, other than those in `known`.
QList<quint32> newWindows(X11Windows& windows, const QList<quint32>& known,
                          const std::function<bool(quint32)>& isWanted)
{
    QList<quint32> found;
    for (const quint32 window : windows.windowsOfClass(QStringLiteral("lumo"))) {
        if (!known.contains(window) && windows.isViewable(window) && isWanted(window)) {
            found.append(window);
        }
    }
    return found;
}

// Opens one of Lumo's windows from the tray icon's context menu (`downs` items down) and closes it again.
// The icon and the menu are windows of Lumo's too, with the same class and title as the main window: the
// window opened is the new one that the window manager manages (the menu is a popup that it leaves alone).
// The keys go out once the menu is on screen, and the window is closed once it is there.
bool openAndClose(X11Windows& windows, quint32 icon, int downs)
{
    const std::optional<QRect> where = windows.geometryOnScreen(icon);
    if (!where) {
        return false;
    }
    const QList<quint32> before = newWindows(windows, {}, [](quint32) { return true; });
    if (!xdotool({QStringLiteral("mousemove"), QString::number(where->center().x()),
                  QString::number(where->center().y()), QStringLiteral("click"), QStringLiteral("3")})) {
        return false;
    }
    const auto isMenu = [&](quint32 window) { return windows.isOverrideRedirect(window); };
    if (!waitFor([&] { return !newWindows(windows, before, isMenu).isEmpty(); })) {
        std::fprintf(stderr, "bench_AppStartup: the tray icon's menu did not open\n");
        return false;
    }
    QStringList keys{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("100")};
    for (int down = 0; down < downs; ++down) {
        keys << QStringLiteral("Down");
    }
    keys << QStringLiteral("Return");
    if (!xdotool(keys)) {
        return false;
    }
    const auto isManaged = [&](quint32 window) { return !windows.isOverrideRedirect(window); };
    QList<quint32> opened;
    if (!waitFor([&] { return !(opened = newWindows(windows, before, isManaged)).isEmpty(); })) {
        return false;
    }
    windows.requestClose(opened.constFirst());
    return waitFor([&] { return !windows.isViewable(opened.constFirst()); });
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    X11Windows windows;
    if (!windows.isConnected() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "bench_AppStartup needs an X display and a session bus (scripts/test.sh's)\n");
        return 1;
    }
    const int rounds = InterleavedRounds::countFrom(QCoreApplication::arguments(), 12);
    TemporaryHome home;
    // The guide done and a tray present: Lumo starts in the tray only, like the bare program.
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    // Told already that closing the main window leaves Lumo running: the first close would otherwise show
    // that note as a balloon over the tray icon, where the next click goes.
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::closeHintShown(), true);
    QProcess tray;
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
    if (!tray.waitForStarted(limitMs) || !waitFor([&] { return windows.trayOwner().has_value(); })) {
        std::fprintf(stderr, "bench_AppStartup could not start the trayer tray host\n");
        return 1;
    }

    // A first start of each outside the rounds: the first run migrates, and both programs' libraries are
    // read from disk once.
    const auto startBare = [&] {
        return startUntilInTray(windows, QStringLiteral(LUMO_BARE_TRAY_ICON), {}, bareClass);
    };
    const auto startLumo = [&] {
        return startUntilInTray(windows, QStringLiteral(LUMO_EXECUTABLE), {}, QStringLiteral("lumo"));
    };
    startBare().process->terminate();
    startLumo().process->terminate();

    XTestPointer pointer;
    MapNotifyProbe probe;
    const auto timed = [&](const QString& executable, const QString& windowClass) {
        return [&, executable, windowClass]() -> std::optional<double> {
            Started started = startUntilPopupAnswers(windows, pointer, probe, executable, windowClass);
            started.process->terminate();
            return started.milliseconds;
        };
    };
    InterleavedRounds startRounds(timed(QStringLiteral(LUMO_EXECUTABLE), QStringLiteral("lumo")),
                                  timed(QStringLiteral(LUMO_BARE_TRAY_ICON), bareClass));
    startRounds.run(rounds);
    GoalReport::ratio(QStringLiteral("start to the popup answering a click on the tray icon"),
                      startRounds.contestant(), startRounds.baseline(), startRounds.baselineAgain(), 1.2,
                      QStringLiteral("ms"));

    // The memory goals hold with a history as long as the settings allow, as someone who dictates every day
    // has it.
    fillHistory();
    Started lumo = startLumo();
    Started bare = startBare();
    // Start-up is over once the dictation key is installed; then let the last timers settle.
    if (!LumoProcess::waitForLogMessage(QStringLiteral("Hotkey installed"))) {
        qFatal("Lumo did not finish starting");
    }
    QTest::qWait(2000);
    const double lumoRss = residentMegabytes(lumo.process->pid());
    const double bareRss = residentMegabytes(bare.process->pid());
    std::printf(
        "idle resident memory after start-up: %.1f MB (goal at most 50 MB), the bare tray icon %.1f MB\n",
        lumoRss, bareRss);

    const double lumoBefore = processorSeconds(lumo.process->pid());
    const double bareBefore = processorSeconds(bare.process->pid());
    QTest::qWait(idleSeconds * 1000);
    const double lumoShare = (processorSeconds(lumo.process->pid()) - lumoBefore) / idleSeconds * 100.0;
    const double bareShare = (processorSeconds(bare.process->pid()) - bareBefore) / idleSeconds * 100.0;
    std::printf(
        "GOAL idle processor over %d s: %.3f %% of a core beside the bare tray icon's %.3f %% (goal at most "
        "0.1 %%) -> %s\n",
        idleSeconds, lumoShare, bareShare, lumoShare <= 0.1 ? "met" : "missed");

    // Rounds of every window: the main window, the settings and the diagnostics, each opened from the tray's
    // menu and closed again. What a round keeps would add up over a session, so the memory after the first
    // round and after the last are both reported, and the goal holds after the last.
    const std::optional<quint32> icon = trayedIcon(windows, QStringLiteral("lumo"));
    bool opened = icon.has_value();
    if (!opened) {
        std::fprintf(stderr, "bench_AppStartup: Lumo's tray icon is gone\n");
    }
    double afterFirstRound = 0;
    for (int round = 1; round <= windowRounds && opened; ++round) {
        for (const auto& [downs, title] :
             {std::pair{2, QStringLiteral("Lumo")}, std::pair{3, QStringLiteral("Dictation")},
              std::pair{4, QStringLiteral("Diagnostics")}}) {
            if (opened && !openAndClose(windows, *icon, downs)) {
                std::fprintf(stderr,
                             "bench_AppStartup could not open and close the window \"%s\" from the tray\n",
                             qPrintable(title));
                opened = false;
            }
        }
        if (round == 1) {
            QTest::qWait(5000);
            afterFirstRound = residentMegabytes(lumo.process->pid());
        }
    }
    QTest::qWait(5000);
    const double afterWindows = residentMegabytes(lumo.process->pid());
    std::printf(
        "GOAL idle resident memory after %d rounds of opening and closing every window: %.1f MB (%.1f MB "
        "after the first) beside %.1f MB after start-up and the bare tray icon's %.1f MB (goal at most "
        "50 MB) -> %s\n",
        windowRounds, afterWindows, afterFirstRound, lumoRss, bareRss,
        !opened              ? "no verdict: the windows did not open"
        : afterWindows <= 50 ? "met"
                             : "missed");

    lumo.process->terminate();
    bare.process->terminate();
    tray.terminate();
    tray.waitForFinished(limitMs);
    return 0;
}
