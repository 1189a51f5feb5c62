// lumo-test-resource: wayland
// The dictation key handed over by sway's own key bindings, as sway reports them on its IPC socket: against
// the test services' sway for the events, against a stand-in socket for what sway may do wrong.
#include "Platform/Wayland/SwayBindingEvents.h"

#include "Platform/Wayland/SwayIpcMessage.h"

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
        events.listen();
        QVERIFY(read.wait(TestWait::limitMs()));
        QVERIFY(!events.configurationBindsDictation());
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

    // Whatever keeps the events from coming is said once, with a reason, and nothing is taken for a key.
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
        QTest::qWait(0);
        QCOMPARE(failed.size(), 1);
        QVERIFY(!failed.first().first().toString().isEmpty());
        QCOMPARE(events.problem(), failed.first().first().toString());
        QVERIFY(!events.isListening());
        if (serve) {
            QVERIFY(asked.startsWith(SwayIpcMessage::request(SwayIpcMessage::subscribe, "[\"binding\"]")));
        }
    }
};

QTEST_GUILESS_MAIN(SwayBindingEventsTest)
#include "tst_SwayBindingEvents.moc"
