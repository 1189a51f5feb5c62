// lumo-test-resource: keyboard
// Where the user works, asked of the real X server and window manager by a process whose desktop is scaled
// by 2: X answers in device pixels, the locator in Qt's.
#include "Platform/X11/X11FocusPointLocator.h"
#include "TestWait.h"

#include <QApplication>
#include <QScreen>
#include <QTest>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

xcb_atom_t activeWindowAtom(xcb_connection_t* connection)
{
    const char name[] = "_NET_ACTIVE_WINDOW";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool near(const std::optional<QPointF>& point, const QPointF& expected)
{
    return point && qAbs(point->x() - expected.x()) <= 0.5 && qAbs(point->y() - expected.y()) <= 0.5;
}

} // namespace

class X11FocusPointLocatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QCOMPARE(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0); }

    // Runs first, before this program has a window that the window manager could make active.
    void pointerWhenNoWindowIsActive()
    {
        xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
        QVERIFY(!xcb_connection_has_error(connection));
        auto closeConnection = qScopeGuard([connection] { xcb_disconnect(connection); });
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
        const xcb_atom_t active = activeWindowAtom(connection);
        const xcb_window_t none = XCB_WINDOW_NONE;
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, root, active, XCB_ATOM_WINDOW, 32, 1, &none);
        xcb_warp_pointer(connection, XCB_WINDOW_NONE, root, 0, 0, 0, 0, 640, 360);
        xcb_get_input_focus_reply_t* sync =
            xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
        std::free(sync);

        X11FocusPointLocator locator;
        QVERIFY(near(locator.focusPoint(), QPointF(320, 180)));
    }

    void middleOfTheActiveWindow()
    {
        QWidget window;
        window.setWindowTitle(QStringLiteral("Lumo test active window"));
        window.setGeometry(100, 80, 300, 200);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, TestWait::limitMs()));
        X11FocusPointLocator locator;
        // The window manager names the window active a moment after it took the focus.
        QTRY_VERIFY2_WITH_TIMEOUT(
            near(locator.focusPoint(), QRectF(window.geometry()).center()),
            qPrintable(QStringLiteral("window at %1, %2").arg(window.x()).arg(window.y())), 20'000);
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform, on a desktop scaled by 2.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    X11FocusPointLocatorTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_X11FocusPointLocator.moc"
