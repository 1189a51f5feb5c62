// lumo-test-resource: wayland
// The dictation key handed over by sway's own key bindings, as sway reports them on its IPC socket: against
// the test services' sway for the events, against stand-in sockets for what sway may do wrong.
#include "Platform/Wayland/SwayBindingEvents.h"

#include "Platform/Wayland/SwayIpcMessage.h"

#include "FakeSwayIpc.h"
#include "TestSway.h"
#include "TestWait.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class SwayBindingEventsTest : public QObject {
    Q_OBJECT

    // Records the actions in the order they come.
    static void record(SwayBindingEvents& events, QStringList& actions)
    {
        connect(&events, &SwayBindingEvents::dictationPressed, &events, [&] { actions.append("press"); });
        connect(&events, &SwayBindingEvents::dictationReleased, &events, [&] { actions.append("release"); });
        connect(&events, &SwayBindingEvents::dictationToggled, &events, [&] { actions.append("toggle"); });
        connect(&events, &SwayBindingEvents::cancelPressed, &events, [&] { actions.append("cancel"); });
    }

    static QByteArray binding(const QString& action)
    {
        return QStringLiteral(R"({"change": "run", "binding": {"command": "%1"}})")
            .arg(SwayBindingEvents::bindingCommand(action))
            .toUtf8();
    }

    static QByteArray keyBar(bool visible)
    {
        return QStringLiteral(R"({"id": "%1", "visible_by_modifier": %2})")
            .arg(SwayBindingEvents::keyBarID, visible ? QStringLiteral("true") : QStringLiteral("false"))
            .toUtf8();
    }

    static bool listening(FakeSwayIpc& sway, SwayBindingEvents& events, int subscriptions)
    {
        return QTest::qWaitFor([&] { return sway.subscriptions() == subscriptions && events.isListening(); },
                               TestWait::limitMs());
    }

private Q_SLOTS:
    void actionOf_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("action");
        QTest::newRow("press") << "nop lumo --dictation press"
                               << "press";
        QTest::newRow("release") << "nop lumo --dictation release"
                                 << "release";
        QTest::newRow("toggle") << "nop lumo --dictation toggle"
                                << "toggle";
        QTest::newRow("cancel") << "nop lumo --dictation cancel"
                                << "cancel";
        QTest::newRow("the command, which runs Lumo itself") << "exec lumo --dictation press" << QString();
        QTest::newRow("an action Lumo does not know") << "nop lumo --dictation presses" << QString();
        QTest::newRow("no action") << "nop lumo --dictation" << QString();
        QTest::newRow("another nop") << "nop" << QString();
    }

    void actionOf()
    {
        QFETCH(QString, command);
        QFETCH(QString, action);
        QCOMPARE(SwayBindingEvents::actionOf(command).value_or(QString()), action);
    }

    // Lumo's lines as a configuration holds them, however the user spaced them: a press and a release line,
    // or a toggle, make a dictation key.
    void bindsDictation_data()
    {
        QTest::addColumn<QString>("configuration");
        QTest::addColumn<bool>("binds");
        const QString press = QStringLiteral("bindsym --no-repeat Super_R nop lumo --dictation press\n");
        const QString release = QStringLiteral("bindsym --release Super_R nop lumo --dictation release\n");
        QTest::newRow("none") << QStringLiteral("output HEADLESS-1 resolution 1280x720\n") << false;
        QTest::newRow("the press alone") << press << false;
        QTest::newRow("press and release") << QStringLiteral("set $mod Mod4\n") + press + release << true;
        QTest::newRow("spaced and indented")
            << QStringLiteral("  bindsym   --no-repeat Super_R   nop  lumo --dictation   press\n"
                              "\tbindcode --release 134 nop lumo --dictation release  \n")
            << true;
        QTest::newRow("a toggle") << QStringLiteral("bindsym Mod4+d nop lumo --dictation toggle\n") << true;
        QTest::newRow("commented out")
            << QStringLiteral("# ") + press + QStringLiteral("# ") + release << false;
        QTest::newRow("the program run instead")
            << QStringLiteral("bindsym Super_R exec lumo --dictation press\n"
                              "bindsym --release Super_R exec lumo --dictation release\n")
            << false;
    }

    void bindsDictation()
    {
        QFETCH(QString, configuration);
        QTEST(SwayBindingEvents::bindsDictation(configuration), "binds");
    }

    // sway answers with the configuration it loaded (the test services' has none of Lumo's lines).
    void theConfigurationSwayLoadedIsRead()
    {
        QVERIFY(TestSway::isRunning());
        SwayBindingEvents events(TestSway::ipcSocket());
        QSignalSpy read(&events, &SwayBindingEvents::configurationRead);
        QCOMPARE(events.configurationBindsDictation(), std::nullopt);
        events.listen();
        QVERIFY(read.wait(TestWait::limitMs()));
        QCOMPARE(events.configurationBindsDictation(), false);
        QVERIFY(events.problem().isEmpty());
    }

    // Each action's binding, pressed on a keyboard, comes through once; bindings of other commands do not.
    void bindingsRunOnSwayReachTheListener()
    {
        QVERIFY(TestSway::isRunning());
        SwayBindingEvents events(TestSway::ipcSocket());
        QStringList actions;
        record(events, actions);
        events.listen();
        QVERIFY(QTest::qWaitFor([&] { return events.isListening(); }, TestWait::limitMs()));

        const QList<std::pair<QString, QString>> bindings{
            {"F13", "nop lumo --dictation explode"},
            {"F14", "nop something else"},
            {"F15", SwayBindingEvents::bindingCommand("press")},
            {"F16", SwayBindingEvents::bindingCommand("release")},
            {"F17", SwayBindingEvents::bindingCommand("toggle")},
            {"F18", SwayBindingEvents::bindingCommand("cancel")}};
        QStringList keys;
        for (const auto& [key, command] : bindings) {
            QVERIFY(TestSway::swaymsg({QStringLiteral("bindsym %1 %2").arg(key, command)}));
            keys << QStringLiteral("-k") << key;
        }
        const bool typed = TestSway::run(QStringLiteral("wtype"), keys).has_value();
        const bool arrived = QTest::qWaitFor([&] { return actions.size() >= 4; }, TestWait::limitMs());
        for (const auto& [key, command] : bindings) {
            QVERIFY(TestSway::swaymsg({QStringLiteral("unbindsym ") + key}));
        }
        QVERIFY(typed);
        QVERIFY2(arrived, qPrintable(actions.join(u", ")));
        QCOMPARE(actions, (QStringList{"press", "release", "toggle", "cancel"}));
        QVERIFY(events.problem().isEmpty());
    }

    // Whatever keeps the events from coming is said, with a reason, and nothing is taken for a key.
    void aSocketThatFailsIsReported_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("serve");
        QTest::newRow("no socket") << QByteArray() << false;
        QTest::newRow("subscription refused")
            << SwayIpcMessage::request(SwayIpcMessage::subscribe, "{\"success\": false}") << true;
        QTest::newRow("not sway's framing") << QByteArray("HTTP/1.1 400 Bad Request\r\n\r\n") << true;
        QTest::newRow("closed by the compositor") << QByteArray() << true;
    }

    void aSocketThatFailsIsReported()
    {
        QFETCH(QByteArray, answer);
        QFETCH(bool, serve);
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QString path = folder.filePath(QStringLiteral("sway-ipc.sock"));
        QLocalServer server;
        QByteArray asked;
        if (serve) {
            QVERIFY(server.listen(path));
            connect(&server, &QLocalServer::newConnection, this, [&] {
                QLocalSocket* peer = server.nextPendingConnection();
                connect(peer, &QLocalSocket::readyRead, peer, [&asked, peer, answer] {
                    asked.append(peer->readAll());
                    if (answer.isEmpty()) {
                        peer->disconnectFromServer();
                    } else {
                        peer->write(answer);
                    }
                });
            });
        }
        SwayBindingEvents events(path);
        QSignalSpy failed(&events, &SwayBindingEvents::failed);
        events.listen();
        // A socket that is not there fails at once, inside listen().
        QTRY_VERIFY_WITH_TIMEOUT(!failed.isEmpty(), TestWait::limitMs());
        QVERIFY(!failed.first().first().toString().isEmpty());
        QCOMPARE(events.problem(), failed.first().first().toString());
        QVERIFY(!events.isListening());
        if (serve) {
            QCOMPARE(asked, SwayIpcConnection::subscription());
        }
    }

    // A key held when another goes down gets no release binding from sway; the key bar's modifier going away
    // is the release then. Outside a held press the bar says nothing: a dictation from the tray menu is not
    // ended by some other use of the modifier.
    void theKeyBarsModifierGoingAwayReleasesAHeldKey()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        SwayBindingEvents events(sway.socketPath());
        QStringList actions;
        record(events, actions);
        events.listen();
        QVERIFY(listening(sway, events, 1));

        sway.sendEvent(SwayIpcMessage::barStateUpdateEvent, keyBar(false));
        sway.sendEvent(SwayIpcMessage::bindingEvent, binding("press"));
        sway.sendEvent(SwayIpcMessage::barStateUpdateEvent, keyBar(true));
        sway.sendEvent(SwayIpcMessage::barStateUpdateEvent,
                       R"({"id": "someone-elses-bar", "visible_by_modifier": false})");
        sway.sendEvent(SwayIpcMessage::barStateUpdateEvent, keyBar(false));
        // The release binding too, when sway does run it: the key was let go once.
        sway.sendEvent(SwayIpcMessage::bindingEvent, binding("press"));
        sway.sendEvent(SwayIpcMessage::bindingEvent, binding("release"));
        sway.sendEvent(SwayIpcMessage::barStateUpdateEvent, keyBar(false));
        sway.sendEvent(SwayIpcMessage::bindingEvent, binding("toggle"));
        QVERIFY(QTest::qWaitFor([&] { return actions.contains("toggle"); }, TestWait::limitMs()));
        QCOMPARE(actions, (QStringList{"press", "release", "press", "release", "toggle"}));
    }

    // When the connection goes down it says why, a key held then is let go, and it is made and subscribed
    // again: the key works once sway takes the new subscription.
    void theConnectionIsMadeAgainAfterAFailure()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        SwayBindingEvents events(sway.socketPath());
        QStringList actions;
        record(events, actions);
        QSignalSpy failed(&events, &SwayBindingEvents::failed);
        QSignalSpy back(&events, &SwayBindingEvents::listening);
        events.listen();
        QVERIFY(listening(sway, events, 1));

        sway.sendEvent(SwayIpcMessage::bindingEvent, binding("press"));
        QVERIFY(QTest::qWaitFor([&] { return !actions.isEmpty(); }, TestWait::limitMs()));
        sway.closeClients();
        QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty(); }, TestWait::limitMs()));
        QVERIFY(!events.isListening());
        QVERIFY(!events.problem().isEmpty());
        QVERIFY(QTest::qWaitFor([&] { return actions.size() == 2; }, TestWait::limitMs()));
        QCOMPARE(actions, (QStringList{"press", "release"}));

        QVERIFY(listening(sway, events, 2));
        QCOMPARE(back.size(), 2);
        QVERIFY(events.problem().isEmpty());
        sway.sendEvent(SwayIpcMessage::bindingEvent, binding("cancel"));
        QVERIFY(QTest::qWaitFor([&] { return actions.size() == 3; }, TestWait::limitMs()));
        QCOMPARE(actions.last(), "cancel");
    }

    // A length no message of sway has ends the connection at once, before any of it is held; the connection
    // is then made again.
    void aMessageTooLongEndsTheConnection()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        SwayBindingEvents events(sway.socketPath());
        QSignalSpy failed(&events, &SwayBindingEvents::failed);
        events.listen();
        QVERIFY(listening(sway, events, 1));

        const quint32 header[2]{0xFFFFFFFFu, SwayIpcMessage::bindingEvent};
        sway.send(QByteArrayLiteral("i3-ipc") +
                  QByteArray(reinterpret_cast<const char*>(header), sizeof header) + QByteArray(4096, '{'));
        QVERIFY(QTest::qWaitFor([&] { return !failed.isEmpty(); }, TestWait::limitMs()));
        QVERIFY2(failed.first().first().toString().contains(QLatin1String("longer")),
                 qPrintable(failed.first().first().toString()));
        QVERIFY(listening(sway, events, 2));
    }

    // A subscription that sway takes and that breaks again at once (here: a message too long, each time) is
    // no recovery: the pause before the next try keeps growing instead of starting again at a second. Once a
    // retried subscription broke too, the connection keeps failing, and its reason stays said while the next
    // subscription is still young.
    void aSubscriptionThatBreaksAtOnceKeepsBackingOff()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        const quint32 header[2]{0xFFFFFFFFu, SwayIpcMessage::bindingEvent};
        sway.breakSubscriptionsWith(QByteArrayLiteral("i3-ipc") +
                                    QByteArray(reinterpret_cast<const char*>(header), sizeof header));
        const auto connection = std::make_shared<SwayIpcConnection>(sway.socketPath());
        SwayBindingEvents events(connection);
        QList<int> pauses;
        QStringList problemsWhileSubscribed;
        connect(connection.get(), &SwayIpcConnection::failed, this, [&] {
            pauses.append(connection->retryPauseMs());
            // The next try now, rather than after the pause.
            QMetaObject::invokeMethod(&events, &SwayBindingEvents::listen, Qt::QueuedConnection);
        });
        connect(connection.get(), &SwayIpcConnection::subscribed, this,
                [&] { problemsWhileSubscribed.append(events.problem()); });
        events.listen();
        QVERIFY(QTest::qWaitFor([&] { return pauses.size() == 4; }, TestWait::limitMs()));
        QCOMPARE(pauses, (QList<int>{1000, 2000, 4000, 8000}));
        QVERIFY(events.keepsFailing());
        QVERIFY(!events.problem().isEmpty());
        QCOMPARE(problemsWhileSubscribed,
                 (QStringList{QString(), QString(), events.problem(), events.problem()}));
    }

    // More key events than anyone can type between two turns of the event loop: a few are handed on, the rest
    // dropped, and the events after the flood come through.
    void aFloodOfKeyEventsIsBounded()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        SwayBindingEvents events(sway.socketPath());
        QStringList actions;
        record(events, actions);
        events.listen();
        QVERIFY(listening(sway, events, 1));

        // Written in full before this thread reads any of it.
        sway.sendEvent(SwayIpcMessage::bindingEvent, binding("press"), 1000);
        QVERIFY(QTest::qWaitFor([&] { return !actions.isEmpty(); }, TestWait::limitMs()));
        sway.sendEvent(SwayIpcMessage::bindingEvent, binding("cancel"));
        QVERIFY(QTest::qWaitFor([&] { return actions.contains("cancel"); }, TestWait::limitMs()));
        QVERIFY2(actions.count("press") <= SwayBindingEvents::maximumPendingActions,
                 qPrintable(QString::number(actions.count("press"))));
    }
};

QTEST_GUILESS_MAIN(SwayBindingEventsTest)
#include "tst_SwayBindingEvents.moc"
