// lumo-test-resource: portal
// lumo-test-resource: wayland
// The dictation key of a Wayland session as Lumo's core sees it, against the stand-in portal on the test's
// session bus: how the key reaches Lumo (the desktop's shortcut, or the compositor's own bindings where no
// portal offers shortcuts, or a shortcut of the desktop's that toggles where its bindings see no release),
// what the user is told while it does not, and the presses it passes on.
#include "Platform/Wayland/PortalDictationShortcuts.h"

#include "Platform/Wayland/SwayIpcMessage.h"

#include "FakeSwayIpc.h"
#include "Foundation/LinuxWording.h"
#include "StandInPortal.h"
#include "TestSway.h"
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

    // The portal's answer wins on every desktop; without the portal, what the compositor's own bindings can
    // do decides: hold-to-talk lines where they see the release, a shortcut that toggles where they do not.
    // A refusal names the toggle too: that desktop's custom shortcuts fire on the press alone.
    void accessFollowsTheDesktopsAnswer_data()
    {
        QTest::addColumn<WaylandCompositor>("compositor");
        QTest::addColumn<bool>("portal");
        QTest::addColumn<QStringList>("portalArguments");
        QTest::addColumn<bool>("granted");
        QTest::addColumn<bool>("compositorBindings");
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<bool>("toldToToggle");
        QTest::newRow("sway, no portal: the compositor's bindings")
            << WaylandCompositor::sway << false << QStringList() << true << true << QString() << false;
        QTest::newRow("Hyprland, no portal: the compositor's bindings")
            << WaylandCompositor::hyprland << false << QStringList() << true << true << QString() << false;
        QTest::newRow("KWin, no portal: a custom shortcut that toggles")
            << WaylandCompositor::kwin << false << QStringList() << false << false << QString() << true;
        QTest::newRow("older GNOME, no portal: a custom shortcut that toggles")
            << WaylandCompositor::other << false << QStringList() << false << false << QString() << true;
        const QStringList assigned{QStringLiteral("--assign"), QStringLiteral("dictate=Press Super+Space")};
        QTest::newRow("KWin: the desktop's shortcut")
            << WaylandCompositor::kwin << true << assigned << true << false
            << QStringLiteral("Press Super+Space") << false;
        QTest::newRow("Hyprland: the desktop's shortcut")
            << WaylandCompositor::hyprland << true << assigned << true << false
            << QStringLiteral("Press Super+Space") << false;
        QTest::newRow("GNOME: the user declined")
            << WaylandCompositor::other << true
            << QStringList{QStringLiteral("--decline"),
                           QStringLiteral("org.freedesktop.portal.GlobalShortcuts.BindShortcuts")}
            << false << false << QString() << true;
    }

    void accessFollowsTheDesktopsAnswer()
    {
        QFETCH(WaylandCompositor, compositor);
        QFETCH(bool, portal);
        QFETCH(QStringList, portalArguments);
        QFETCH(bool, granted);
        QFETCH(bool, compositorBindings);
        QFETCH(QString, trigger);
        QFETCH(bool, toldToToggle);
        std::unique_ptr<StandInPortal> standIn;
        if (portal) {
            standIn = std::make_unique<StandInPortal>(portalArguments);
            QVERIFY(standIn->isReady());
        }
        PortalDictationShortcuts shortcuts(compositor);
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
        QCOMPARE(access.problem.contains(QLatin1String("lumo --dictation toggle")), toldToToggle);
    }

    // sway's bindings reach Lumo over its IPC socket: where that socket cannot be reached, the lines are
    // still shown, and the user is told that the key cannot work yet, and why.
    void swayBindingsThatCannotBeHeardAreSaid()
    {
        const QString socket = QStringLiteral("/nonexistent/sway-ipc.sock");
        PortalDictationShortcuts shortcuts(WaylandCompositor::sway,
                                           std::make_shared<SwayIpcConnection>(socket));
        shortcuts.start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                const KeyboardAccess access = shortcuts.access();
                return access.compositorBindings && !access.problem.isEmpty();
            },
            TestWait::limitMs()));
        QVERIFY(!shortcuts.access().granted);
        QVERIFY(shortcuts.access().problem.contains(QLatin1String("sway")));
    }

    // A connection to sway that sway takes and that breaks again at once, each time, is said as one that
    // keeps failing: never as lines the user would have to add, which are there.
    void aConnectionToSwayThatKeepsFailingIsSaid()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        sway.answerConfiguration(QStringLiteral("bindsym --no-repeat Super_R nop lumo --dictation press\n"
                                                "bindsym --release Super_R nop lumo --dictation release\n"));
        const quint32 header[2]{0xFFFFFFFFu, SwayIpcMessage::getConfig};
        sway.breakSubscriptionsWith(QByteArrayLiteral("i3-ipc") +
                                    QByteArray(reinterpret_cast<const char*>(header), sizeof header));
        const auto connection = std::make_shared<SwayIpcConnection>(sway.socketPath());
        PortalDictationShortcuts shortcuts(WaylandCompositor::sway, connection);
        QStringList said;
        connect(&shortcuts, &DesktopShortcuts::accessChanged, this,
                [&] { said.append(shortcuts.access().problem); });
        connect(connection.get(), &SwayIpcConnection::failed, this, [&] {
            QMetaObject::invokeMethod(connection.get(), &SwayIpcConnection::open, Qt::QueuedConnection);
        });
        shortcuts.start();
        QVERIFY(QTest::qWaitFor([&] { return sway.subscriptions() >= 3 && connection->retryPauseMs() > 0; },
                                TestWait::limitMs()));
        const KeyboardAccess access = shortcuts.access();
        QVERIFY(!access.granted);
        QVERIFY(access.compositorBindings);
        QCOMPARE(access.problem, LinuxWording::swayConnectionKeepsFailing(connection->problem()));
        QVERIFY2(!said.contains(LinuxWording::swayBindingsMissing()), qPrintable(said.join(u'\n')));
    }

    // On sway the key counts once sway has reported a binding of the dictation key: before that the user is
    // told that the key needs the lines and where they go, and the lines are to be shown. The cancel's
    // binding says nothing of the key, nor does a `lumo --dictation` command that came (typed in a terminal).
    void swayBindingsCountOnceTheKeyIsHeard_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("counts");
        QTest::newRow("the key's press") << QStringLiteral("press") << true;
        QTest::newRow("a toggle") << QStringLiteral("toggle") << true;
        QTest::newRow("the cancel") << QStringLiteral("cancel") << false;
    }

    void swayBindingsCountOnceTheKeyIsHeard()
    {
        QFETCH(QString, action);
        QFETCH(bool, counts);
        QVERIFY(TestSway::isRunning());
        PortalDictationShortcuts shortcuts(WaylandCompositor::sway,
                                           std::make_shared<SwayIpcConnection>(TestSway::ipcSocket()));
        QVERIFY(answered(shortcuts));
        // sway's answer with its configuration comes after the portal's.
        QTRY_COMPARE_WITH_TIMEOUT(shortcuts.access().problem, LinuxWording::swayBindingsMissing(),
                                  TestWait::limitMs());
        KeyboardAccess access = shortcuts.access();
        QVERIFY(!access.granted);
        QVERIFY(access.compositorBindings);
        QVERIFY(access.problem.contains(QLatin1String("~/.config/sway/config")));
        QVERIFY(access.problem.contains(QLatin1String("swaymsg reload")));
        shortcuts.noteBindingUsed();
        QVERIFY(!shortcuts.access().granted);

        int heard = 0;
        for (auto signal : {&DesktopShortcuts::dictationPressed, &DesktopShortcuts::dictationToggled,
                            &DesktopShortcuts::cancelPressed}) {
            connect(&shortcuts, signal, this, [&heard] { ++heard; });
        }
        const QString binding = QStringLiteral("bindsym F19 nop lumo --dictation ") + action;
        QVERIFY(TestSway::bind({binding}));
        const bool typed =
            TestSway::run(QStringLiteral("wtype"), {QStringLiteral("-k"), QStringLiteral("F19")}).has_value();
        const bool delivered = QTest::qWaitFor([&] { return heard > 0; }, TestWait::limitMs());
        QVERIFY(TestSway::unbind({binding}));
        QVERIFY(typed);
        QVERIFY(delivered);
        access = shortcuts.access();
        QCOMPARE(access.granted, counts);
        QVERIFY(access.compositorBindings);
        QCOMPARE(access.problem.isEmpty(), counts);
    }

    // The user adds the lines to sway's configuration and reloads it, as the texts say: the key counts from
    // that reload, before its first press.
    void swayBindingsCountOnceSwayReloadsWithThem()
    {
        QVERIFY(TestSway::isRunning());
        PortalDictationShortcuts shortcuts(WaylandCompositor::sway,
                                           std::make_shared<SwayIpcConnection>(TestSway::ipcSocket()));
        QVERIFY(answered(shortcuts));
        QTRY_COMPARE_WITH_TIMEOUT(shortcuts.access().problem, LinuxWording::swayBindingsMissing(),
                                  TestWait::limitMs());

        const QStringList lines{QStringLiteral("bindsym --no-repeat F20 nop lumo --dictation press"),
                                QStringLiteral("bindsym --release F20 nop lumo --dictation release")};
        QVERIFY(TestSway::configure(lines));
        const bool counted = QTest::qWaitFor([&] { return shortcuts.access().granted; }, TestWait::limitMs());
        QVERIFY(TestSway::unconfigure(lines));
        QVERIFY(counted);
    }

    // A desktop whose custom shortcut toggles cannot be asked whether the user bound it: the shortcut counts
    // from its first use.
    void aCustomShortcutCountsFromItsFirstUse()
    {
        PortalDictationShortcuts shortcuts(WaylandCompositor::other);
        QVERIFY(answered(shortcuts));
        QVERIFY(shortcuts.access().customShortcut);
        QVERIFY(!shortcuts.access().granted);
        QSignalSpy changed(&shortcuts, &DesktopShortcuts::accessChanged);
        shortcuts.noteBindingUsed();
        QCOMPARE(changed.size(), 1);
        QVERIFY(shortcuts.access().granted);
        QVERIFY(shortcuts.access().customShortcut);
        QVERIFY(shortcuts.access().problem.isEmpty());
        shortcuts.noteBindingUsed();
        QCOMPARE(changed.size(), 1);
    }

    // The desktop's presses are the dictation key's; once it ends the session the key is gone, and the
    // user is told.
    void pressesPassOnUntilTheDesktopTakesTheShortcutBack()
    {
        StandInPortal portal;
        QVERIFY(portal.isReady());
        PortalDictationShortcuts shortcuts(WaylandCompositor::other);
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
