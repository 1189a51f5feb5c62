// lumo-test-resource: wayland
// The tray popup as a client of the test's sway, where Lumo sees neither the pointer nor the keys beyond its
// own windows: the compositor gives the popup the keyboard when it shows, and the popup closes once another
// window takes the keyboard (what a click there does, as it ends a Wayland popup's grab) and on Esc, after
// which the window the user was in has the keyboard again. The core behind the popup has a desktop of fakes;
// the popup's watch is the one the Wayland desktop gives.
#include "AppCore.h"
#include "Desktop/WaylandDesktop.h"
#include "Menu/MenuPopup.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/WindowRouter.h"

#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestSway.h"
#include "TestWait.h"

#include <QApplication>
#include <QTest>

namespace {
const QString ownAppID = QStringLiteral("LumoPopupTest");
const QString targetID = QStringLiteral("LumoWaylandTarget");
} // namespace

class MenuPopupOnWaylandTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<LumoUpdateModel> m_updates;
    std::unique_ptr<WindowRouter> m_router;
    std::unique_ptr<PopupDismissWatcher> m_dismissWatcher;
    std::unique_ptr<MenuPopup> m_popup;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSway::isRunning(), "needs the sway of scripts/test.sh");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("wayland"));
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_core = std::make_unique<AppCore>(
            TestDesktop().make(),
            AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-menu-wayland.credentials")});
        m_updates = std::make_unique<LumoUpdateModel>(QUrl(), QVersionNumber(1, 0));
        m_router = std::make_unique<WindowRouter>(*m_core, *m_updates);
        m_dismissWatcher = std::move(WaylandDesktop::make().popupDismissals);
        QVERIFY(m_dismissWatcher);
        m_popup = std::make_unique<MenuPopup>(*m_core, *m_router, m_updates->updater(), nullptr,
                                              m_dismissWatcher.get());
    }

    void cleanup()
    {
        m_popup.reset();
        m_dismissWatcher.reset();
        m_router.reset();
        m_updates.reset();
        m_core.reset();
        m_home.reset();
    }

    // Also when the popup is opened while one of Lumo's own windows has the keyboard: the keyboard moving
    // from that window to the popup is no click elsewhere.
    void anotherWindowTakingTheKeyboardOrEscCloses_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("fromOwnWindow");
        QTest::newRow("the keyboard goes to another window") << false << false;
        QTest::newRow("Esc") << true << false;
        QTest::newRow("opened from Lumo's window, the keyboard goes to another") << false << true;
    }

    void anotherWindowTakingTheKeyboardOrEscCloses()
    {
        QFETCH(bool, escape);
        QFETCH(bool, fromOwnWindow);
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(target.start());
        QVERIFY(TestSway::focus(targetID));
        QWidget ownWindow;
        if (fromOwnWindow) {
            ownWindow.resize(300, 200);
            ownWindow.show();
            // Exposed once the compositor has configured it; sway lists it once it has drawn into it.
            const QString focusOwnWindow = QStringLiteral("[app_id=\"%1\"] focus").arg(ownAppID);
            QVERIFY(QTest::qWaitFor([&] { return TestSway::swaymsg({focusOwnWindow}).has_value(); },
                                    TestWait::limitMs()));
            QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), ownWindow.windowHandle(),
                                      TestWait::limitMs());
        }
        m_popup->popUp(QRect(), QPoint(600, 10));
        QVERIFY(QTest::qWaitForWindowExposed(m_popup.get(), TestWait::limitMs()));
        QTRY_COMPARE_WITH_TIMEOUT(TestSway::focusedAppID(), ownAppID, TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), m_popup->windowHandle(),
                                  TestWait::limitMs());
        // Whatever the move of the keyboard to the popup set off has been handled.
        QCoreApplication::processEvents();
        QVERIFY(m_popup->isVisible());

        if (escape) {
            QVERIFY(TestSway::run(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("Escape")}));
        } else {
            QVERIFY(TestSway::focus(targetID));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_popup->isVisible(), TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(TestSway::focusedAppID(), targetID, TestWait::limitMs());
    }
};

int main(int argc, char** argv)
{
    // A client of the test's sway, never of the X server or the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "wayland");
    qputenv("WAYLAND_DISPLAY", qgetenv("LUMO_TEST_WAYLAND_DISPLAY"));
    QApplication app(argc, argv);
    QGuiApplication::setDesktopFileName(ownAppID);
    MenuPopupOnWaylandTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MenuPopupOnWayland.moc"
