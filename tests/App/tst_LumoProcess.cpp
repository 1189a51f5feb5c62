// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: former-keyring
// The real application on the test's X display and session bus. Its single-instance name is the real one
// ("dk.tesk.lumo"), so every test that starts Lumo holds the lumo-instance lock; its windows take the focus,
// which the keyboard tests rely on; and its start-up migrates the former product's keyring items.
#include "LumoProcess.h"
#include "TemporaryHome.h"
#include "TrayHost.h"
#include "X11Windows.h"
#include "XTestPointer.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <algorithm>
#include <cstddef>

namespace {
const QString windowClass = QStringLiteral("lumo");
const QString mainWindowTitle = QStringLiteral("Lumo");
// Qt adds the application's name to a title that lacks it.
const QString menuTitle = QStringLiteral("Lumo menu — Lumo");
constexpr int limitMs = 60000;
} // namespace

class LumoProcessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    X11Windows m_windows;

    // Windows that a tray host embedded (the tray icon is one of Lumo's windows too).
    bool inTray(quint32 window) { return TrayHost::embeds(m_windows, window); }

    std::optional<quint32> mainWindow()
    {
        for (const quint32 window : m_windows.viewableWindows(windowClass, mainWindowTitle)) {
            if (!inTray(window)) {
                return window;
            }
        }
        return std::nullopt;
    }

    bool mainWindowShown() { return mainWindow().has_value(); }

    // Lumo's window that a tray host embedded.
    std::optional<quint32> trayIcon()
    {
        for (const quint32 window : m_windows.windowsOfClass(windowClass)) {
            if (inTray(window)) {
                return window;
            }
        }
        return std::nullopt;
    }

    void verifyNothingLeft()
    {
        QVERIFY2(LumoProcess::processesWithHome(m_home->path()).isEmpty(),
                 "a process of the test is still running");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_windows.isConnected(), "needs the X display of scripts/test.sh");
        QVERIFY2(!m_windows.trayOwner(), "another tray host runs on the display");
    }

    void init() { m_home = std::make_unique<TemporaryHome>(); }

    void cleanup()
    {
        verifyNothingLeft();
        m_home.reset();
    }

    void startsWithAnEmptyHomeAndEndsOnSigterm()
    {
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Bootstrap started")));
        QVERIFY(QTest::qWaitFor([this] { return mainWindowShown(); }, limitMs));
        // Lumo's own icon, which window lists and switchers show: a drawing that scales, so the window
        // manager has it from the smallest size to the largest (Qt's stand-in comes in one size).
        const QList<QSize> iconSizes = m_windows.iconSizes(*mainWindow());
        QVERIFY2(iconSizes.contains(QSize(16, 16)) && iconSizes.contains(QSize(128, 128)),
                 qPrintable(QStringLiteral("icon sizes: %1").arg(iconSizes.size())));

        const QStringList messages = LumoProcess::logMessages();
        QVERIFY(messages.value(0).startsWith(
            QStringLiteral("App started. Runtime identity: desktopEntry=dk.tesk.lumo")));
        // The sound server answers off the main thread, before the bootstrap begins.
        const qsizetype microphone = messages.indexOf(QRegularExpression(QStringLiteral("Microphone: .*")));
        QVERIFY(microphone > 0);
        QVERIFY(microphone < messages.indexOf(QStringLiteral("Bootstrap started")));
        QVERIFY(messages.contains(QStringLiteral("Tray available: false")));

        QVERIFY(lumo.terminate(limitMs));
        QCOMPARE(lumo.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumo.process().exitCode(), 0);
        QVERIFY(LumoProcess::logMessages().contains(QStringLiteral("App quitting")));
    }

    void trayIconAppearsWhenATrayHostRuns()
    {
        // With a tray and the guide done, Lumo starts in the tray only; a click on the icon opens the menu
        // popup and a second click closes it.
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        TrayHost tray;
        QVERIFY(tray.start());

        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Tray available: true")));
        const auto embedded = [this] {
            const QList<quint32> windows = m_windows.windowsOfClass(windowClass);
            return std::any_of(windows.cbegin(), windows.cend(),
                               [this](quint32 window) { return inTray(window); });
        };
        QVERIFY(QTest::qWaitFor(embedded, limitMs));
        QVERIFY(!mainWindowShown());

        const auto icon = [this]() -> std::optional<QRect> {
            for (const quint32 window : m_windows.windowsOfClass(windowClass)) {
                if (inTray(window)) {
                    return m_windows.geometryOnScreen(window);
                }
            }
            return std::nullopt;
        };
        const auto menuShown = [this] {
            return !m_windows.viewableWindows(windowClass, menuTitle).isEmpty();
        };
        XTestPointer pointer;
        QVERIFY(QTest::qWaitFor([&] { return icon() && !icon()->isEmpty(); }, limitMs));
        pointer.moveTo(icon()->center());
        pointer.click();
        QVERIFY(QTest::qWaitFor(menuShown, limitMs));
        QVERIFY(!mainWindowShown());
        // Under the icon, which the XEmbed tray reports.
        const std::optional<QRect> menu =
            m_windows.geometryOnScreen(m_windows.viewableWindows(windowClass, menuTitle).constFirst());
        QVERIFY(menu && menu->top() > icon()->bottom());
        pointer.click();
        QVERIFY(QTest::qWaitFor([&] { return !menuShown(); }, limitMs));
        // The icon the start put up is the one the application took over: there is only ever one.
        const QList<quint32> windows = m_windows.windowsOfClass(windowClass);
        QCOMPARE(std::count_if(windows.cbegin(), windows.cend(),
                               [this](quint32 window) { return inTray(window); }),
                 std::ptrdiff_t(1));
        QVERIFY(lumo.terminate(limitMs));
        QCOMPARE(lumo.process().exitCode(), 0);
    }

    // A click on the tray icon the moment the icon is in the tray, while Lumo is still starting behind it,
    // opens the popup, which is still open once the start is over: the first click is never lost. Several
    // starts, as the click lands at another moment of the start each time. A click the tray host sent
    // elsewhere (it may move the icon after taking it in) is not one on the icon, and is made again where
    // the icon now is.
    void aClickOnTheIconFromTheMomentItAppearsOpensThePopup()
    {
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        TrayHost tray;
        QVERIFY(tray.start());
        XTestPointer pointer;
        const auto menuShown = [this] {
            return !m_windows.viewableWindows(windowClass, menuTitle).isEmpty();
        };
        for (int start = 0; start < 5; ++start) {
            const qsizetype started = LumoProcess::logMessages().count(QStringLiteral("Hotkey installed"));
            LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
            QVERIFY(lumo.start());
            std::optional<quint32> icon;
            QElapsedTimer clock;
            clock.start();
            while (!(icon = trayIcon()) || !m_windows.isViewable(*icon)) {
                QVERIFY2(!clock.hasExpired(limitMs), "the icon did not come to the tray");
                QThread::usleep(500);
            }
            bool clicked = false;
            while (!clicked) {
                QVERIFY2(!clock.hasExpired(limitMs), "the pointer did not get onto the icon");
                const std::optional<QRect> where = m_windows.geometryOnScreen(*icon);
                QVERIFY(where);
                pointer.moveTo(where->center());
                if (m_windows.windowUnderPointer() == *icon) {
                    pointer.click();
                    clicked = true;
                }
            }
            QVERIFY2(QTest::qWaitFor(menuShown, limitMs), qPrintable(QStringLiteral("start %1").arg(start)));
            QVERIFY(QTest::qWaitFor(
                [&] {
                    return LumoProcess::logMessages().count(QStringLiteral("Hotkey installed")) > started;
                },
                limitMs));
            QVERIFY2(menuShown(), qPrintable(QStringLiteral("start %1").arg(start)));
            QVERIFY(lumo.terminate(limitMs));
        }
    }

    void secondStartShowsTheFirstAndLeaves()
    {
        LumoProcess first(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(first.start());
        QVERIFY(QTest::qWaitFor([this] { return mainWindowShown(); }, limitMs));
        // Closing the main window leaves Lumo running.
        m_windows.requestClose(*mainWindow());
        QVERIFY(QTest::qWaitFor([this] { return !mainWindowShown(); }, limitMs));
        QCOMPARE(first.process().state(), QProcess::Running);

        LumoProcess second(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(second.start());
        QVERIFY(second.process().waitForFinished(limitMs));
        QCOMPARE(second.process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.process().exitCode(), 0);
        QVERIFY(QTest::qWaitFor([this] { return mainWindowShown(); }, limitMs));
        QCOMPARE(first.process().state(), QProcess::Running);
        // The second start left no trace in the running one's log.
        QCOMPARE(LumoProcess::logMessages().filter(QStringLiteral("App started. ")).size(), 1);

        QVERIFY(first.terminate(limitMs));
        QCOMPARE(first.process().exitCode(), 0);
    }
};

QTEST_GUILESS_MAIN(LumoProcessTest)
#include "tst_LumoProcess.moc"
