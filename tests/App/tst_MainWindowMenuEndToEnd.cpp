// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: former-keyring
// The main window's menu and keys in the real application, on the test's X display, as a user without a tray
// reaches them: Ctrl+, opens the settings, the header's menu (pressed through the accessibility bus, as a
// screen reader would) opens the diagnostics and the About page, and Ctrl+Q in the settings window ends Lumo
// cleanly. Closing the main window says once that Lumo keeps running: in a message box without a tray, in a
// tray notification with one.
#include "AccessibleTree.h"
#include "LumoProcess.h"
#include "TemporaryHome.h"
#include "TrayHost.h"
#include "X11Windows.h"
#include "Xdotool.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QProcess>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int limitMs = 60000;
const QString windowClass = u"lumo"_s;
const QString closedLine = u"Main window closed; Lumo keeps running"_s;
const QString toldInBox = u"Told the user in a message box that Lumo keeps running"_s;
const QString toldInTray = u"Told the user in a tray notification that Lumo keeps running"_s;
// Qt adds the application's name to a title that lacks it.
const QString hintTitle = u"Lumo keeps running — Lumo"_s;
const QString menuTitle = u"Menu — Lumo"_s;
} // namespace

class MainWindowMenuEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    X11Windows m_windows;

    static int logCount(const QString& line) { return int(LumoProcess::logMessages().count(line)); }

    // Lumo's windows with this title, leaving out the tray icon (which a tray host embeds).
    QList<quint32> windows(const QString& title)
    {
        QList<quint32> result;
        for (const quint32 window : m_windows.viewableWindows(windowClass, title)) {
            if (!TrayHost::embeds(m_windows, window)) {
                result.append(window);
            }
        }
        return result;
    }

    bool shown(const QString& title) { return !windows(title).isEmpty(); }

    bool waitShown(const QString& title)
    {
        return QTest::qWaitFor([&] { return shown(title); }, limitMs);
    }

    bool closeWindow(const QString& title)
    {
        const QList<quint32> found = windows(title);
        if (found.isEmpty()) {
            return false;
        }
        m_windows.requestClose(found.constFirst());
        return QTest::qWaitFor([&] { return !shown(title); }, limitMs);
    }

    // Found here rather than by `xdotool search`: its walk of the window tree ends in an X error when a
    // window closes under it, as the message box just closed may.
    bool activate(const QString& title)
    {
        const QList<quint32> found = windows(title);
        return found.size() == 1 &&
               xdotool({u"windowactivate"_s, u"--sync"_s, QString::number(found.constFirst())});
    }

    // Presses the header's menu button through the accessibility bus, then picks an item with the keys, as
    // the open menu takes them: Down from the top, Up from the bottom (Up Up is the one above Quit). A menu
    // is a popup, which Qt leaves out of the accessible tree.
    bool chooseFromMenu(qint64 pid, const QStringList& keys)
    {
        if (!QTest::qWaitFor([&] { return AccessibleTree::press(pid, u"push button"_s, u"Menu"_s); },
                             limitMs) ||
            !waitShown(menuTitle)) {
            return false;
        }
        return xdotool(QStringList{u"key"_s} + keys + QStringList{u"Return"_s}) &&
               QTest::qWaitFor([&] { return !shown(menuTitle); }, limitMs);
    }

    // A second start raises the running Lumo's main window and leaves.
    static bool startAgain()
    {
        LumoProcess second(QStringLiteral(LUMO_EXECUTABLE));
        return second.start() && second.process().waitForFinished(limitMs) &&
               second.process().exitCode() == 0;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_windows.isConnected(), "needs the X display of scripts/test.sh");
        QVERIFY2(!m_windows.trayOwner(), "another tray host runs on the display");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    }

    void cleanup()
    {
        QVERIFY2(LumoProcess::processesWithHome(m_home->path()).isEmpty(),
                 "a process of the test is still running");
        m_home.reset();
    }

    void menuAndKeysWithoutATray()
    {
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(LumoProcess::waitForLogMessage(u"Tray available: false"_s));
        QVERIFY(waitShown(u"Lumo"_s));

        QVERIFY(activate(u"Lumo"_s));
        QVERIFY(xdotool({u"key"_s, u"--clearmodifiers"_s, u"ctrl+comma"_s}));
        QVERIFY(waitShown(u"Dictation — Lumo"_s));
        QVERIFY(chooseFromMenu(lumo.pid(), {u"Down"_s, u"Down"_s}));
        QVERIFY(waitShown(u"Diagnostics — Lumo"_s));
        QVERIFY(chooseFromMenu(lumo.pid(), {u"Up"_s, u"Up"_s}));
        QVERIFY(waitShown(u"About — Lumo"_s));

        // The first close says it in a message box.
        QVERIFY(closeWindow(u"Lumo"_s));
        QVERIFY(waitShown(hintTitle));
        QVERIFY(LumoProcess::logMessages().contains(toldInBox));
        QVERIFY(closeWindow(hintTitle));
        // A later close passes quietly.
        QVERIFY(startAgain());
        QVERIFY(waitShown(u"Lumo"_s));
        QVERIFY(closeWindow(u"Lumo"_s));
        QVERIFY(QTest::qWaitFor([] { return logCount(closedLine) == 2; }, limitMs));
        QCOMPARE(logCount(toldInBox), 1);
        QVERIFY(!shown(hintTitle));

        // Ctrl+Q in the settings window ends Lumo as Quit does.
        QVERIFY(activate(u"About — Lumo"_s));
        QVERIFY(xdotool({u"key"_s, u"--clearmodifiers"_s, u"ctrl+q"_s}));
        QVERIFY(lumo.process().waitForFinished(limitMs));
        QCOMPARE(lumo.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumo.process().exitCode(), 0);
        QVERIFY(LumoProcess::logMessages().contains(u"App quitting"_s));
    }

    void closeHintGoesToTheTray()
    {
        TrayHost tray;
        QVERIFY(tray.start());

        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(LumoProcess::waitForLogMessage(u"Tray available: true"_s));
        QVERIFY(startAgain());
        QVERIFY(waitShown(u"Lumo"_s));
        QVERIFY(closeWindow(u"Lumo"_s));
        QVERIFY(QTest::qWaitFor([] { return logCount(closedLine) == 1; }, limitMs));
        QCOMPARE(logCount(toldInTray), 1);
        QCOMPARE(logCount(toldInBox), 0);
        QVERIFY(!shown(hintTitle));
        QVERIFY(lumo.terminate(limitMs));
        QCOMPARE(lumo.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(MainWindowMenuEndToEndTest)
#include "tst_MainWindowMenuEndToEnd.moc"
