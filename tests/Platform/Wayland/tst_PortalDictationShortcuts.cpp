// lumo-test-resource: portal
// The dictation key of a Wayland session as Lumo's core sees it, against the stand-in portal on the test's
// session bus: how the key reaches Lumo (the desktop's shortcut, or the compositor's own bindings where no
// portal offers shortcuts), what the user is told while it does not, and the presses it passes on.
#include "Platform/Wayland/PortalDictationShortcuts.h"

#include "Foundation/LinuxWording.h"

#include "StandInPortal.h"
#include "TestWait.h"

#include <QDBusConnection>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class PortalDictationShortcutsTest : public QObject {
    Q_OBJECT

    // Starts the shortcuts and waits until the desktop's answer is in.
    static bool answered(PortalDictationShortcuts& shortcuts)
    {
        shortcuts.start();
        return QTest::qWaitFor(
            [&] { return shortcuts.access().problem != LinuxWording::desktopShortcutsPending(); },
            TestWait::limitMs());
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void accessFollowsTheDesktopsAnswer_data()
    {
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QStringList>("portalArguments");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("compositorBindings");
        QTest::addColumn<QString>("trigger");
        QTest::newRow("no portal: the compositor's bindings")
            << false << QStringList() << true << true << QString();
        QTest::newRow("the desktop's shortcut")
            << true << QStringList{QStringLiteral("--assign"), QStringLiteral("dictate=Press Super+Space")}
            << true << false << QStringLiteral("Press Super+Space");
        QTest::newRow("the user declined")
            << true
            << QStringList{QStringLiteral("--decline"),
                           QStringLiteral("org.freedesktop.portal.GlobalShortcuts.BindShortcuts")}
            << false << false << QString();
    }

    void accessFollowsTheDesktopsAnswer()
    {
        QFETCH(bool, portal);
        QFETCH(QStringList, portalArguments);
        QFETCH(bool, granted);
        QFETCH(bool, compositorBindings);
        QFETCH(QString, trigger);
        std::unique_ptr<StandInPortal> standIn;
        if (portal) {
            standIn = std::make_unique<StandInPortal>(portalArguments);
            QVERIFY(standIn->isReady());
        }
        PortalDictationShortcuts shortcuts;
        const KeyboardAccess asking = shortcuts.access();
        QVERIFY(!asking.granted);
        QVERIFY(!asking.problem.isEmpty());

        QSignalSpy changed(&shortcuts, &DesktopShortcuts::accessChanged);
        QVERIFY(answered(shortcuts));
        QVERIFY(!changed.isEmpty());
        const KeyboardAccess access = shortcuts.access();
        QCOMPARE(access.granted, granted);
        QCOMPARE(access.compositorBindings, compositorBindings);
        QCOMPARE(access.assignedTrigger, trigger);
        // Whatever is not granted says why, and something to do about it.
        QCOMPARE(access.problem.isEmpty(), granted);
    }

    // The desktop's presses are the dictation key's; once it ends the session the key is gone, and the
    // user is told.
    void pressesPassOnUntilTheDesktopTakesTheShortcutBack()
    {
        StandInPortal portal;
        QVERIFY(portal.isReady());
        PortalDictationShortcuts shortcuts;
        QVERIFY(answered(shortcuts));
        QVERIFY(shortcuts.access().granted);
        QStringList edges;
        connect(&shortcuts, &DesktopShortcuts::dictationPressed, [&] { edges << QStringLiteral("down"); });
        connect(&shortcuts, &DesktopShortcuts::dictationReleased, [&] { edges << QStringLiteral("up"); });
        connect(&shortcuts, &DesktopShortcuts::cancelPressed, [&] { edges << QStringLiteral("cancel"); });

        portal.act(QStringLiteral("activate dictate 1000"));
        portal.act(QStringLiteral("activate cancel 1500"));
        portal.act(QStringLiteral("deactivate dictate 2000"));
        QTRY_COMPARE_WITH_TIMEOUT(edges.size(), 3, TestWait::limitMs());
        QCOMPARE(edges,
                 (QStringList{QStringLiteral("down"), QStringLiteral("cancel"), QStringLiteral("up")}));

        QSignalSpy changed(&shortcuts, &DesktopShortcuts::accessChanged);
        portal.act(QStringLiteral("close"));
        QVERIFY(changed.wait(TestWait::limitMs()));
        QVERIFY(!shortcuts.access().granted);
        QVERIFY(!shortcuts.access().problem.isEmpty());
    }
};

QTEST_GUILESS_MAIN(PortalDictationShortcutsTest)
#include "tst_PortalDictationShortcuts.moc"
