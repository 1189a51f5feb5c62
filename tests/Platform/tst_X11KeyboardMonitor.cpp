// lumo-test-resource: keyboard
// The keys a dictation reserves, on the real X server: they never reach the focused window, whichever
// modifiers the user holds or presses meanwhile, while the monitor still reports them and every other key;
// every other key reaches the window as usual, and a key given back reaches it again.
#include "Platform/X11/X11KeyboardMonitor.h"

#include "TargetApplication.h"
#include "TestWait.h"
#include "XTestKeyboard.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

#include <cstdlib>

namespace {
constexpr quint16 escape = 1;
constexpr quint16 two = 3;
constexpr quint16 keyA = 30;
constexpr quint16 shiftL = 42;
constexpr quint16 superR = 126;

// Whether `spy` has recorded the press of `evdevCode`.
bool sawPress(const QSignalSpy& spy, quint16 evdevCode)
{
    for (const QList<QVariant>& change : spy) {
        if (change.at(0).value<quint16>() == evdevCode && change.at(1).toBool()) {
            return true;
        }
    }
    return false;
}
} // namespace

class X11KeyboardMonitorTest : public QObject {
    Q_OBJECT

    XTestKeyboard m_keyboard;

    // Types the unreserved marker key and waits until the target shows it: every key sent before it has
    // been delivered (or not) by then.
    bool typeMarker(TargetApplication& target, const QString& before)
    {
        m_keyboard.tap(keyA);
        return QTest::qWaitFor([&] { return target.text() == before + QLatin1Char('a'); },
                               TestWait::limitMs());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_keyboard.isConnected(), "needs the X display of scripts/test.sh"); }

    void cleanup() { m_keyboard.releaseAll(); }

    void reservedKeysDoNotReachTheFocusedWindow_data()
    {
        QTest::addColumn<QList<quint16>>("heldBefore");
        QTest::addColumn<QList<quint16>>("pressedAfter");
        QTest::newRow("no modifier") << QList<quint16>() << QList<quint16>();
        QTest::newRow("dictation key held") << QList<quint16>{superR} << QList<quint16>();
        QTest::newRow("modifier pressed while reserved") << QList<quint16>() << QList<quint16>{shiftL};
        QTest::newRow("one more modifier pressed") << QList<quint16>{superR} << QList<quint16>{shiftL};
    }

    void reservedKeysDoNotReachTheFocusedWindow()
    {
        QFETCH(QList<quint16>, heldBefore);
        QFETCH(QList<quint16>, pressedAfter);
        TargetApplication target;
        QVERIFY(target.start());
        X11KeyboardMonitor monitor;
        monitor.open();
        QSignalSpy keys(&monitor, &KeyboardMonitor::keyChanged);
        QSignalSpy refused(&monitor, &KeyboardMonitor::reservationRefused);

        for (const quint16 key : heldBefore) {
            m_keyboard.press(key);
            QTRY_VERIFY_WITH_TIMEOUT(sawPress(keys, key), TestWait::limitMs());
        }
        monitor.reserveKeys({two, escape});
        for (const quint16 key : pressedAfter) {
            m_keyboard.press(key);
            // The monitor moves its reservation when it sees the modifier.
            QTRY_VERIFY_WITH_TIMEOUT(sawPress(keys, key), TestWait::limitMs());
        }
        m_keyboard.tap(two);
        m_keyboard.tap(escape);
        QTRY_VERIFY_WITH_TIMEOUT(sawPress(keys, two) && sawPress(keys, escape), TestWait::limitMs());
        m_keyboard.releaseAll();
        QVERIFY(typeMarker(target, QString()));
        QCOMPARE(refused.size(), 0);

        monitor.reserveKeys({});
        m_keyboard.tap(two);
        QVERIFY(typeMarker(target, QStringLiteral("a2")));
    }

    // Held down, a reserved key does not hold up the rest of the keyboard: what is typed meanwhile reaches
    // the window, and the monitor still sees every key.
    void otherKeysPassWhileAReservedKeyIsHeld()
    {
        TargetApplication target;
        QVERIFY(target.start());
        X11KeyboardMonitor monitor;
        monitor.open();
        QSignalSpy keys(&monitor, &KeyboardMonitor::keyChanged);
        monitor.reserveKeys({two});
        m_keyboard.press(two);
        QTRY_VERIFY_WITH_TIMEOUT(sawPress(keys, two), TestWait::limitMs());
        QVERIFY(typeMarker(target, QString()));
        QVERIFY(sawPress(keys, keyA));
        m_keyboard.release(two);
        QTRY_VERIFY_WITH_TIMEOUT(keys.constLast() == (QList<QVariant>{QVariant::fromValue(two), false}),
                                 TestWait::limitMs());
        QVERIFY(typeMarker(target, QStringLiteral("a")));
    }

    // A monitor that lost its connection and opened a new one keeps its keys reserved.
    void reservationOutlivesAReconnection()
    {
        TargetApplication target;
        QVERIFY(target.start());
        X11KeyboardMonitor monitor;
        monitor.open();
        monitor.reserveKeys({two});
        QSignalSpy lost(&monitor, &KeyboardMonitor::connectionLost);
        monitor.breakConnection();
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, TestWait::limitMs());
        monitor.open();

        m_keyboard.tap(two);
        QVERIFY(typeMarker(target, QString()));
    }

    // A key another program has taken already cannot be reserved: the monitor says so.
    void keyHeldByAnotherProgram()
    {
        xcb_connection_t* other = xcb_connect(nullptr, nullptr);
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(other)).data->root;
        xcb_void_cookie_t grab =
            xcb_grab_key_checked(other, 0, root, 0, two + 8, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
        std::free(xcb_request_check(other, grab));
        X11KeyboardMonitor monitor;
        monitor.open();
        QSignalSpy refused(&monitor, &KeyboardMonitor::reservationRefused);
        monitor.reserveKeys({two});
        QCOMPARE(refused.size(), 1);
        xcb_disconnect(other);
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    X11KeyboardMonitorTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_X11KeyboardMonitor.moc"
