// lumo-test-resource: keyboard
// lumo-test-resource: logind
#include "FakeLogind.h"
#include "GlobalHotkey.h"
#include "Platform/X11/X11KeyboardMonitor.h"
#include "TestWait.h"
#include "XTestKeyboard.h"

#include <QTest>

namespace {
constexpr quint16 rightControl = 97;

struct Owner {
    QStringList edges;
    QStringList lines;
    int blockedReports = 0;

    std::unique_ptr<GlobalHotkey> make()
    {
        auto hotkey = std::make_unique<GlobalHotkey>(
            std::make_unique<X11KeyboardMonitor>(), GlobalHotkey::Key::rightControl,
            [this](const QString& line) { lines.append(line); },
            [this] { edges.append(QStringLiteral("DOWN")); }, [this] { edges.append(QStringLiteral("UP")); });
        hotkey->onTapBlocked = [this](std::optional<qint32>) { ++blockedReports; };
        return hotkey;
    }
    bool hasLine(const QString& text) const { return lines.contains(text); }
};
} // namespace

class GlobalHotkeySessionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"), "run through scripts/test.sh");
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "run through scripts/test.sh");
        m_logind = std::make_unique<FakeLogind>();
        QVERIFY(m_logind->isRegistered());
    }

    void cleanup() { m_logind->setLocked(false); }

    void lockedSessionHidesTheKeyboard()
    {
        XTestKeyboard keyboard;
        Owner owner;
        auto hotkey = owner.make();
        installAndWaitForTheSession(*hotkey, owner);
        keyboard.press(rightControl);
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, QStringList{QStringLiteral("DOWN")}, TestWait::limitMs());

        // Locking ends a running dictation: its key release would no longer be seen.
        m_logind->setLocked(true);
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                  TestWait::limitMs());
        keyboard.release(rightControl);
        keyboard.tap(rightControl);
        waitUntilKeyboardEventsArrived();
        QCOMPARE(owner.edges.size(), 2);

        m_logind->setLocked(false);
        QTRY_VERIFY_WITH_TIMEOUT(
            owner.hasLine(QStringLiteral("Global hotkey listens again: the session was unlocked.")),
            TestWait::limitMs());
        keyboard.tap(rightControl);
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges.size(), 4, TestWait::limitMs());
    }

    void lockedBeforeInstall()
    {
        m_logind->setLocked(true);
        XTestKeyboard keyboard;
        Owner owner;
        auto hotkey = owner.make();
        installAndWaitForTheSession(*hotkey, owner);
        keyboard.tap(rightControl);
        waitUntilKeyboardEventsArrived();
        QVERIFY(owner.edges.isEmpty());
    }

    // A connection that could not be re-established is tried again at the next wake or unlock, and on its
    // own a few seconds later when neither comes.
    void wakeAndUnlockRearm_data()
    {
        QTest::addColumn<QString>("signal");
        QTest::newRow("wake") << QStringLiteral("wake");
        QTest::newRow("unlock") << QStringLiteral("unlock");
        QTest::newRow("neither") << QString();
    }

    void wakeAndUnlockRearm()
    {
        QFETCH(QString, signal);
        XTestKeyboard keyboard;
        Owner owner;
        auto hotkey = owner.make();
        installAndWaitForTheSession(*hotkey, owner);
        keyboard.press(rightControl);
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, QStringList{QStringLiteral("DOWN")}, TestWait::limitMs());

        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":4095");
        hotkey->breakConnection();
        // The keys cannot be read back, so the dictation ends rather than record on unseen.
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                  TestWait::limitMs());
        QVERIFY(std::any_of(owner.lines.cbegin(), owner.lines.cend(), [](const QString& line) {
            return line.startsWith(QStringLiteral("Global hotkey could not reconnect to the X display: "));
        }));
        qputenv("DISPLAY", display);
        keyboard.release(rightControl);

        emitSignal(signal);
        QTRY_VERIFY_WITH_TIMEOUT(
            owner.hasLine(QStringLiteral("Global hotkey keyboard listener was found disabled; re-enabled.")),
            TestWait::limitMs());
        QCOMPARE(owner.blockedReports, 1);
        keyboard.tap(rightControl);
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges.size(), 4, TestWait::limitMs());

        // With the connection alive, another wake or unlock changes nothing and says nothing.
        const qsizetype lines = owner.lines.size();
        emitSignal(signal);
        keyboard.tap(rightControl);
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges.size(), 6, TestWait::limitMs());
        QCOMPARE(owner.lines.size(), lines + 4);
        QCOMPARE(owner.blockedReports, 1);
    }

private:
    void installAndWaitForTheSession(GlobalHotkey& hotkey, const Owner& owner)
    {
        hotkey.install();
        QTRY_VERIFY_WITH_TIMEOUT(owner.hasLine(QStringLiteral(
                                     "Global hotkey follows sleep and screen locking of login session 31.")),
                                 TestWait::limitMs());
    }

    void emitSignal(const QString& signal)
    {
        if (signal == QLatin1String("wake")) {
            m_logind->emitPrepareForSleep();
        } else if (signal == QLatin1String("unlock")) {
            m_logind->emitUnlock();
        }
    }

    // A listener of its own sees a marker key after everything sent before it, just as the hotkey does; one
    // more turn of the event loop then lets the hotkey handle its copy.
    void waitUntilKeyboardEventsArrived()
    {
        X11KeyboardMonitor witness;
        witness.open();
        int seen = 0;
        connect(&witness, &X11KeyboardMonitor::keyChanged, this,
                [&](quint16 code, bool) { seen += code == rightControl; });
        XTestKeyboard marker;
        marker.tap(rightControl);
        QTRY_COMPARE_WITH_TIMEOUT(seen, 2, TestWait::limitMs());
        QCoreApplication::processEvents();
    }

    std::unique_ptr<FakeLogind> m_logind;
};

QTEST_GUILESS_MAIN(GlobalHotkeySessionTest)
#include "tst_GlobalHotkeySession.moc"
