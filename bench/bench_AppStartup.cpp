// Lumo's start-up and idle cost on the X display, beside a bare Qt program that shows only a tray icon,
// started and measured the same way in the same run: time from the start of the process until its icon sits
// in the tray, resident memory once start-up is over, and processor time over a minute of idling.
// Needs the services of scripts/test.sh (an X display, a session bus) and the trayer tray host.
#include "LumoProcess.h"
#include "TemporaryHome.h"
#include "X11Windows.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QSystemTrayIcon>
#include <QTest>

#include <cstdio>
#include <unistd.h>

namespace {
constexpr int limitMs = 60000;
constexpr int idleSeconds = 60;
const QString bareClass = QStringLiteral("lumo-bare-tray");

int runBareTrayIcon(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(bareClass);
    QPixmap pixmap(22, 22);
    pixmap.fill(Qt::darkCyan);
    QSystemTrayIcon icon{QIcon(pixmap)};
    icon.show();
    return QApplication::exec();
}

bool inTray(X11Windows& windows, const QString& windowClass)
{
    const QList<quint32> hosts = windows.windowsOfClass(QStringLiteral("trayer"));
    for (const quint32 icon : windows.windowsOfClass(windowClass)) {
        for (const quint32 host : hosts) {
            if (windows.isDescendant(icon, host)) {
                return true;
            }
        }
    }
    return false;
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

Started startUntilInTray(X11Windows& windows, const QString& executable, const QStringList& arguments,
                         const QString& windowClass)
{
    Started started{std::make_unique<LumoProcess>(executable)};
    QElapsedTimer timer;
    timer.start();
    if (!started.process->start(arguments) ||
        !QTest::qWaitFor([&] { return inTray(windows, windowClass); }, limitMs)) {
        qFatal("%s did not show its tray icon", qPrintable(windowClass));
    }
    started.milliseconds = static_cast<double>(timer.nsecsElapsed()) / 1e6;
    return started;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--bare-tray-icon") == 0) {
        return runBareTrayIcon(argc, argv);
    }
    QCoreApplication app(argc, argv);
    X11Windows windows;
    if (!windows.isConnected() || qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS")) {
        std::fprintf(stderr, "bench_AppStartup needs an X display and a session bus (scripts/test.sh's)\n");
        return 1;
    }
    TemporaryHome home;
    // The guide done and a tray present: Lumo starts in the tray only, like the bare program.
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    QProcess tray;
    tray.start(QStringLiteral("trayer"), {QStringLiteral("--edge"), QStringLiteral("top")});
    if (!tray.waitForStarted(limitMs) ||
        !QTest::qWaitFor([&] { return windows.trayOwner().has_value(); }, limitMs)) {
        std::fprintf(stderr, "bench_AppStartup could not start the trayer tray host\n");
        return 1;
    }

    Started bare = startUntilInTray(windows, QCoreApplication::applicationFilePath(),
                                    {QStringLiteral("--bare-tray-icon")}, bareClass);
    Started lumo = startUntilInTray(windows, QStringLiteral(LUMO_EXECUTABLE), {}, QStringLiteral("lumo"));
    std::printf("start to tray icon: %.0f ms, %.2f x the bare tray icon's %.0f ms\n", lumo.milliseconds,
                lumo.milliseconds / bare.milliseconds, bare.milliseconds);

    // Start-up is over once the first Ollama probe has come back; then let the last timers settle.
    if (!LumoProcess::waitForLogMessage(QStringLiteral("Ollama reachability changed: "))) {
        qFatal("Lumo did not finish starting");
    }
    QTest::qWait(2000);
    const double lumoRss = residentMegabytes(lumo.process->pid());
    const double bareRss = residentMegabytes(bare.process->pid());
    std::printf(
        "idle resident memory: %.1f MB (%.2f of the 50 MB goal), %.2f x the bare tray icon's %.1f MB\n",
        lumoRss, lumoRss / 50.0, lumoRss / bareRss, bareRss);

    const double lumoBefore = processorSeconds(lumo.process->pid());
    const double bareBefore = processorSeconds(bare.process->pid());
    QTest::qWait(idleSeconds * 1000);
    const double lumoShare = (processorSeconds(lumo.process->pid()) - lumoBefore) / idleSeconds * 100.0;
    const double bareShare = (processorSeconds(bare.process->pid()) - bareBefore) / idleSeconds * 100.0;
    std::printf("idle processor over %d s: %.3f %% of a core (%.2f of the 0.1 %% goal), the bare tray icon "
                "%.3f %%\n",
                idleSeconds, lumoShare, lumoShare / 0.1, bareShare);

    lumo.process->terminate();
    bare.process->terminate();
    tray.terminate();
    tray.waitForFinished(limitMs);
    return 0;
}
