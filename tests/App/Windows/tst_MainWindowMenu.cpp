// The main window's own menu over the real core (temporary home, a keyring service of its own, a desktop of
// fakes): its items and keys open the windows the tray menu opens, "About" opens the settings on their About
// page, the update check follows the checker, and closing the window tells once that Lumo keeps running
// (the offscreen platform has no tray, so the message box says it).
#include "AppCore.h"
#include "Dashboard/DashboardHeader.h"
#include "Dashboard/DashboardView.h"
#include "Menu/CloseHint.h"
#include "Menu/LumoTrayIcon.h"
#include "Settings/LumoDefaultsKeys.h"
#include "SettingsWindow/SettingsWindow.h"
#include "Theme/BorderlessButton.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/MainWindow.h"
#include "Windows/MainWindowMenu.h"
#include "Windows/WindowRouter.h"

#include "HttpTestServer.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Platform/UserDefaults.h"
#include "TestWait.h"

#include <QMessageBox>
#include <QPointer>
#include <QTest>

namespace {
enum class Opened { settings, diagnostics, about };

std::unique_ptr<AppCore> makeCore()
{
    return std::make_unique<AppCore>(
        TestDesktop().make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))});
}

QStringList texts(const QMenu& menu)
{
    QStringList result;
    for (const QAction* action : menu.actions()) {
        if (!action->isSeparator()) {
            result.append(action->text());
        }
    }
    return result;
}
} // namespace

class MainWindowMenuTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AppCore> m_core;

    MainWindow* showMainWindow(WindowRouter& router)
    {
        router.showMainWindow();
        auto* window = qobject_cast<MainWindow*>(router.mainWindow());
        return QTest::qWaitForWindowActive(window, TestWait::limitMs()) ? window : nullptr;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        m_core = makeCore();
    }

    void cleanup()
    {
        m_core->shutdown();
        m_core.reset();
        m_home.reset();
    }

    // The button in the dashboard's header opens the menu with the tray's ways in, in the tray's words.
    void headerButtonOpensTheMenu()
    {
        LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
        WindowRouter router(*m_core, updates);
        MainWindow* window = showMainWindow(router);
        QVERIFY(window);
        BorderlessButton* button = window->dashboard()->header()->menuButton();
        QVERIFY(button && button->isVisible());
        QCOMPARE(button->toolTip(), QStringLiteral("Menu"));
        QTest::mouseClick(button, Qt::LeftButton);
        QTRY_VERIFY(window->menu()->isVisible());
        QCOMPARE(texts(*window->menu()),
                 QStringList({QStringLiteral("Settings…"), QStringLiteral("Diagnostics"),
                              QStringLiteral("Check for Updates…"), QStringLiteral("About"),
                              QStringLiteral("Quit")}));
        // Under the button, inside the window's width.
        QVERIFY(window->menu()->geometry().top() >= button->mapToGlobal(QPoint(0, button->height())).y() - 1);
        window->menu()->close();
    }

    void itemsAndKeysOpenTheirWindows_data()
    {
        QTest::addColumn<bool>("byKey");
        QTest::addColumn<bool>("guideShown");
        QTest::addColumn<int>("item");
        QTest::addColumn<int>("opened");
        QTest::newRow("Settings…") << false << false << 0 << int(Opened::settings);
        QTest::newRow("Diagnostics") << false << false << 1 << int(Opened::diagnostics);
        QTest::newRow("About") << false << false << 3 << int(Opened::about);
        QTest::newRow("Ctrl+, on the dashboard") << true << false << 0 << int(Opened::settings);
        // The guide replaces the dashboard and its header; the keys still work.
        QTest::newRow("Ctrl+, in the guide") << true << true << 0 << int(Opened::settings);
    }

    void itemsAndKeysOpenTheirWindows()
    {
        QFETCH(bool, byKey);
        QFETCH(bool, guideShown);
        QFETCH(int, item);
        QFETCH(int, opened);
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), !guideShown);
        LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
        WindowRouter router(*m_core, updates);
        MainWindow* window = showMainWindow(router);
        QVERIFY(window);
        QCOMPARE(window->showsDashboard(), !guideShown);
        if (byKey) {
            QTest::keyClick(window, Qt::Key_Comma, Qt::ControlModifier);
        } else {
            const QList<QAction*> actions = window->menu()->actions();
            QList<QAction*> items;
            std::copy_if(actions.cbegin(), actions.cend(), std::back_inserter(items),
                         [](const QAction* action) { return !action->isSeparator(); });
            items.at(item)->trigger();
        }
        if (Opened(opened) == Opened::diagnostics) {
            QTRY_VERIFY(router.diagnosticsWindow() && router.diagnosticsWindow()->isVisible());
            QVERIFY(!router.settingsWindow());
            return;
        }
        QTRY_VERIFY(router.settingsWindow() && router.settingsWindow()->isVisible());
        auto* settings = qobject_cast<SettingsWindow*>(router.settingsWindow());
        QCOMPARE(settings->selectedSection(), Opened(opened) == Opened::about
                                                  ? LumoSettingsSection::about
                                                  : LumoSettingsSection::dictation);
        QVERIFY(!router.diagnosticsWindow());
    }

    // Enabled unless a check is in flight (the quiet one at start, held by the loopback feed), which
    // disables it until the answer comes; without a feed it answers where updates come from.
    void updateCheckFollowsTheChecker()
    {
        {
            LumoUpdateModel noFeed(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(*m_core, noFeed);
            MainWindow* window = showMainWindow(router);
            QVERIFY(window);
            QVERIFY(window->menu()->updateAction()->isEnabled());
        }
        HttpTestServer feed;
        ScriptedResponse held;
        held.held = true;
        held.status = 404;
        feed.setDefaultResponse(held);
        LumoUpdateModel updates(feed.baseUrl().resolved(QUrl(QStringLiteral("appcast.xml"))),
                                QVersionNumber(1, 0));
        WindowRouter router(*m_core, updates);
        MainWindow* window = showMainWindow(router);
        QVERIFY(window);
        QVERIFY(feed.waitForRequests(1));
        QVERIFY(!window->menu()->updateAction()->isEnabled());
        feed.releaseHeld();
        QTRY_VERIFY(window->menu()->updateAction()->isEnabled());
        const qsizetype asked = feed.requests().size();
        window->menu()->updateAction()->trigger();
        QVERIFY(feed.waitForRequests(int(asked) + 1));
        QVERIFY(!window->menu()->updateAction()->isEnabled());
        feed.releaseHeld();
        QTRY_VERIFY(window->menu()->updateAction()->isEnabled());
    }

    // Without a tray the first close says in a message box that Lumo keeps running and how to quit; it is
    // said once, kept in the user defaults, so a later close (in a later run too) passes quietly.
    void closingTellsOnceThatLumoKeepsRunning()
    {
        QVERIFY(!LumoTrayIcon::isTrayAvailable());
        LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
        LumoTrayIcon tray;
        for (int run = 0; run < 2; ++run) {
            WindowRouter router(*m_core, updates);
            CloseHint hint(*m_core, router, tray);
            for (int close = 0; close < 2; ++close) {
                const QPointer<MainWindow> window = showMainWindow(router);
                QVERIFY(window);
                window->close();
                QTRY_VERIFY(window.isNull());
                const bool first = run == 0 && close == 0;
                QCOMPARE(hint.messageBox() != nullptr, first);
                if (first) {
                    QVERIFY(hint.messageBox()->isVisible());
                    QCOMPARE(hint.messageBox()->text(), CloseHint::text());
                    QVERIFY(CloseHint::text().contains(QStringLiteral("Ctrl+Q")));
                    hint.messageBox()->accept();
                    QTRY_VERIFY(hint.messageBox() == nullptr);
                }
            }
        }
        QVERIFY(UserDefaults::standard().boolean(LumoDefaultsKeys::closeHintShown()).value_or(false));
    }
};

QTEST_MAIN(MainWindowMenuTest)
#include "tst_MainWindowMenu.moc"
