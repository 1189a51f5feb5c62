// lumo-test-resource: portal
// The desktop portals' clients of the Wayland desktop, against the stand-in portal on the test's session
// bus (Debian 12 has no portal that offers global shortcuts or a remote-desktop keyboard): what each asks of
// the portal, and what each makes of the portal's answers and signals.
#include "Platform/Keyring.h"
#include "Platform/Wayland/PortalGlobalShortcuts.h"
#include "Platform/Wayland/PortalRemoteDesktopKeyboard.h"
#include "Platform/Wayland/PortalRequest.h"

#include "AsyncTest.h"
#include "StandInPortal.h"
#include "TestWait.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonArray>
#include <QSignalSpy>
#include <QTest>

namespace {
// The options map a recorded call was given last.
QJsonObject optionsOf(const QJsonObject& call)
{
    return call.value(QStringLiteral("arguments")).toArray().last().toObject();
}

QJsonArray argumentsOf(const QJsonObject& call)
{
    return call.value(QStringLiteral("arguments")).toArray();
}
} // namespace

class PortalClientsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(QDBusConnection::sessionBus().isConnected()); }

    void init()
    {
        Keyring::remove(PortalRemoteDesktopKeyboard::tokenService, PortalRemoteDesktopKeyboard::tokenAccount);
    }

    // The test bus starts no service of the machine's: without the stand-in there is no portal.
    void withoutAPortalNothingIsOffered()
    {
        QCOMPARE(awaitOutcome(PortalGlobalShortcuts::isOffered()).value, std::optional(false));
        PortalGlobalShortcuts shortcuts;
        QVERIFY(awaitOutcome(shortcuts.bind({}, {})).errorAs<PortalError>());
        QVERIFY(!shortcuts.isBound());
        PortalRemoteDesktopKeyboard keyboard;
        QVERIFY(awaitOutcome(keyboard.start()).errorAs<PortalError>());
        QVERIFY(!keyboard.isAvailable());
    }

    void bindsBothShortcutsWithTheirPreferredTriggers()
    {
        StandInPortal portal({QStringLiteral("--assign"), QStringLiteral("dictate=Press Super+Space")});
        QVERIFY(portal.isReady());
        QCOMPARE(awaitOutcome(PortalGlobalShortcuts::isOffered()).value, std::optional(true));

        PortalGlobalShortcuts shortcuts;
        const Outcome<void> bound = awaitOutcome(shortcuts.bind(QStringLiteral("LOGO+space"), QString()));
        QVERIFY2(bound.succeeded(), qPrintable(bound.errorText()));
        QVERIFY(shortcuts.isBound());

        const std::optional<QJsonObject> created =
            portal.waitForCall(QStringLiteral("org.freedesktop.portal.GlobalShortcuts.CreateSession"));
        QVERIFY(created);
        QVERIFY(optionsOf(*created).contains(QStringLiteral("session_handle_token")));
        const std::optional<QJsonObject> bind =
            portal.waitForCall(QStringLiteral("org.freedesktop.portal.GlobalShortcuts.BindShortcuts"));
        QVERIFY(bind);
        const QJsonArray requested = argumentsOf(*bind).at(1).toArray();
        QCOMPARE(requested.size(), 2);
        QCOMPARE(requested.at(0).toArray().at(0).toString(), PortalGlobalShortcuts::dictateID);
        QCOMPARE(
            requested.at(0).toArray().at(1).toObject().value(QStringLiteral("preferred_trigger")).toString(),
            QStringLiteral("LOGO+space"));
        QCOMPARE(requested.at(1).toArray().at(0).toString(), PortalGlobalShortcuts::cancelID);
        // No suggestion for the cancel key: the desktop picks or leaves it unassigned.
        QVERIFY(!requested.at(1).toArray().at(1).toObject().contains(QStringLiteral("preferred_trigger")));
        QVERIFY(portal.waitForCall(QStringLiteral("org.freedesktop.portal.GlobalShortcuts.ListShortcuts")));

        QCOMPARE(shortcuts.trigger(PortalGlobalShortcuts::dictateID), QStringLiteral("Press Super+Space"));
        QCOMPARE(shortcuts.trigger(PortalGlobalShortcuts::cancelID), QString());

        // The user assigns another key in the desktop's settings.
        QSignalSpy changed(&shortcuts, &PortalGlobalShortcuts::triggersChanged);
        portal.act(QStringLiteral("assign dictate Press Ctrl+Alt+D"));
        QVERIFY(changed.wait(TestWait::limitMs()));
        QCOMPARE(shortcuts.trigger(PortalGlobalShortcuts::dictateID), QStringLiteral("Press Ctrl+Alt+D"));
    }

    void pressAndReleaseOncePerPress()
    {
        StandInPortal portal;
        QVERIFY(portal.isReady());
        PortalGlobalShortcuts shortcuts;
        QVERIFY(awaitOutcome(shortcuts.bind({}, {})).succeeded());
        QStringList edges;
        connect(&shortcuts, &PortalGlobalShortcuts::dictationPressed,
                [&] { edges << QStringLiteral("down"); });
        connect(&shortcuts, &PortalGlobalShortcuts::dictationReleased,
                [&] { edges << QStringLiteral("up"); });
        connect(&shortcuts, &PortalGlobalShortcuts::cancelPressed,
                [&] { edges << QStringLiteral("cancel"); });

        // A desktop that repeats Activated while the key is held, and a stray Deactivated.
        portal.act(QStringLiteral("activate dictate 1000"));
        portal.act(QStringLiteral("activate dictate 1030"));
        portal.act(QStringLiteral("deactivate dictate 2000"));
        portal.act(QStringLiteral("deactivate dictate 2010"));
        portal.act(QStringLiteral("activate cancel 3000"));
        portal.act(QStringLiteral("deactivate cancel 3100"));
        portal.act(QStringLiteral("activate dictate 4000"));
        QTRY_COMPARE_WITH_TIMEOUT(edges.size(), 4, TestWait::limitMs());
        QCOMPARE(edges, (QStringList{QStringLiteral("down"), QStringLiteral("up"), QStringLiteral("cancel"),
                                     QStringLiteral("down")}));

        // The desktop ends the session while the key is down: that is the release.
        QSignalSpy closed(&shortcuts, &PortalGlobalShortcuts::closed);
        portal.act(QStringLiteral("close"));
        QVERIFY(closed.wait(TestWait::limitMs()));
        QCOMPARE(edges.last(), QStringLiteral("up"));
        QVERIFY(!shortcuts.isBound());
    }

    void aDeclinedBindingBindsNothing()
    {
        StandInPortal portal({QStringLiteral("--decline"),
                              QStringLiteral("org.freedesktop.portal.GlobalShortcuts.BindShortcuts")});
        QVERIFY(portal.isReady());
        PortalGlobalShortcuts shortcuts;
        const Outcome<void> bound = awaitOutcome(shortcuts.bind(QStringLiteral("LOGO+space"), {}));
        QVERIFY(bound.errorAs<PortalError>());
        QVERIFY(!shortcuts.isBound());
        // The session opened for the binding is not left behind.
        QVERIFY(portal.waitForCall(QStringLiteral("org.freedesktop.portal.Session.Close")));
    }

    void remoteDesktopKeyboardTypesTheChordAndKeepsItsToken()
    {
        StandInPortal portal;
        QVERIFY(portal.isReady());
        {
            PortalRemoteDesktopKeyboard keyboard;
            QVERIFY(!keyboard.isAvailable());
            QVERIFY(!keyboard.type(PasteChord::controlV));
            const Outcome<void> started = awaitOutcome(keyboard.start());
            QVERIFY2(started.succeeded(), qPrintable(started.errorText()));
            QVERIFY(keyboard.isAvailable());

            const std::optional<QJsonObject> select =
                portal.waitForCall(QStringLiteral("org.freedesktop.portal.RemoteDesktop.SelectDevices"));
            QVERIFY(select);
            QCOMPARE(optionsOf(*select).value(QStringLiteral("types")).toInt(), 1);
            QCOMPARE(optionsOf(*select).value(QStringLiteral("persist_mode")).toInt(), 2);
            QVERIFY(!optionsOf(*select).contains(QStringLiteral("restore_token")));
            QVERIFY(portal.waitForCall(QStringLiteral("org.freedesktop.portal.RemoteDesktop.Start")));

            QVERIFY(keyboard.type(PasteChord::controlShiftV));
            QList<std::pair<int, int>> keys;
            for (int sent = 0; sent < 6; ++sent) {
                const std::optional<QJsonObject> key = portal.waitForCall(
                    QStringLiteral("org.freedesktop.portal.RemoteDesktop.NotifyKeyboardKeysym"));
                QVERIFY(key);
                keys.append({argumentsOf(*key).at(2).toInt(), argumentsOf(*key).at(3).toInt()});
            }
            const QList<std::pair<int, int>> chord{{0xffe3, 1}, {0xffe1, 1}, {0x76, 1},
                                                   {0x76, 0},   {0xffe1, 0}, {0xffe3, 0}};
            QCOMPARE(keys, chord);
        }
        QCOMPARE(Keyring::read(PortalRemoteDesktopKeyboard::tokenService,
                               PortalRemoteDesktopKeyboard::tokenAccount),
                 std::optional(QByteArray("token-1")));

        // The next start brings the kept token, so the desktop does not ask the user again.
        PortalRemoteDesktopKeyboard again;
        QVERIFY(awaitOutcome(again.start()).succeeded());
        const std::optional<QJsonObject> select =
            portal.waitForCall(QStringLiteral("org.freedesktop.portal.RemoteDesktop.SelectDevices"));
        QVERIFY(select);
        QCOMPARE(optionsOf(*select).value(QStringLiteral("restore_token")).toString(),
                 QStringLiteral("token-1"));
        QCOMPARE(Keyring::read(PortalRemoteDesktopKeyboard::tokenService,
                               PortalRemoteDesktopKeyboard::tokenAccount),
                 std::optional(QByteArray("token-2")));

        QSignalSpy closed(&again, &PortalRemoteDesktopKeyboard::closed);
        portal.act(QStringLiteral("close"));
        QVERIFY(closed.wait(TestWait::limitMs()));
        QVERIFY(!again.isAvailable());
    }

    void aDeclinedRemoteDesktopLeavesNoKeyboard()
    {
        StandInPortal portal(
            {QStringLiteral("--decline"), QStringLiteral("org.freedesktop.portal.RemoteDesktop.Start")});
        QVERIFY(portal.isReady());
        PortalRemoteDesktopKeyboard keyboard;
        QVERIFY(awaitOutcome(keyboard.start()).errorAs<PortalError>());
        QVERIFY(!keyboard.isAvailable());
        QVERIFY(portal.waitForCall(QStringLiteral("org.freedesktop.portal.Session.Close")));
        QVERIFY(!Keyring::contains(PortalRemoteDesktopKeyboard::tokenService,
                                   PortalRemoteDesktopKeyboard::tokenAccount));
    }
};

QTEST_GUILESS_MAIN(PortalClientsTest)
#include "tst_PortalClients.moc"
