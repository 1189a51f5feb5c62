// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: clipboard
// lumo-test-resource: microphone
// lumo-test-resource: former-keyring
// `lumo` on the command line: the answers it gives anywhere, and the commands that drive the running
// instance (the real application on the test's X display and session bus) as a desktop's key binding would.
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "TestWait.h"
#include "X11Windows.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <vector>

using namespace ProviderMessages;

namespace {
const QByteArray apiKey = "gsk_command-line-key-0123456789abcdef";
const QString transcript = QStringLiteral("Hello from a key binding.");

struct Run {
    int status = -1;
    QString output;
    QString error;
};

Run lumo(const QStringList& arguments, const QProcessEnvironment& environment)
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(LUMO_EXECUTABLE), arguments);
    Run run;
    if (process.waitForFinished(TestWait::limitMs()) && process.exitStatus() == QProcess::NormalExit) {
        run.status = process.exitCode();
    }
    run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
    run.error = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

Run lumo(const QStringList& arguments)
{
    return lumo(arguments, QProcessEnvironment::systemEnvironment());
}
} // namespace

class CommandLineTest : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<LumoProcess> m_lumo;
    X11Windows m_windows;

    bool startLumo()
    {
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        return m_lumo->start() && LumoProcess::waitForLogMessage(QStringLiteral("Hotkey installed"));
    }

    bool windowShown(const QString& title)
    {
        return !m_windows.viewableWindows(QStringLiteral("lumo"), title).isEmpty();
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        QVERIFY(m_windows.isConnected());
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_server.setHandler([](const RecordedRequest& request) {
            return request.path.endsWith(QLatin1String("/audio/transcriptions"))
                       ? ScriptedResponse::json(200, transcriptBody(transcript))
                       : ScriptedResponse::json(404, "{}");
        });
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", apiKey);
    }

    void cleanup()
    {
        if (m_lumo) {
            QVERIFY(m_lumo->terminate());
            m_lumo.reset();
        }
        m_home.reset();
    }

    // Without a display, a session bus or a running instance: the answer, and no window system touched.
    void answersAnywhere_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        // A pattern the whole of standard output matches.
        QTest::addColumn<QString>("output");
        QTest::addColumn<QString>("error");
        QTest::newRow("help") << QStringList{QStringLiteral("--help")} << 0
                              << QStringLiteral(
                                     "Usage: lumo \\[options\\] \\[PAGE\\].*--dictation <action>.*")
                              << QString();
        QTest::newRow("version") << QStringList{QStringLiteral("--version")} << 0
                                 << QStringLiteral("lumo \\d+\\.\\d+\\.\\d+\n") << QString();
        QTest::newRow("unknown option") << QStringList{QStringLiteral("--frobnicate")} << 2 << QString()
                                        << QStringLiteral("Try 'lumo --help'.");
        QTest::newRow("unknown action")
            << QStringList{QStringLiteral("--dictation"), QStringLiteral("jump")} << 2 << QString()
            << QStringLiteral("unknown dictation action 'jump'");
        QTest::newRow("unknown page") << QStringList{QStringLiteral("--settings"), QStringLiteral("nowhere")}
                                      << 2 << QString() << QStringLiteral("unknown settings page 'nowhere'");
        QTest::newRow("two requests")
            << QStringList{QStringLiteral("--quit"), QStringLiteral("--diagnostics")} << 2 << QString()
            << QStringLiteral("go alone");
    }

    void answersAnywhere()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QString, output);
        QFETCH(QString, error);
        QProcessEnvironment bare;
        bare.insert(QStringLiteral("HOME"), m_home->path());
        bare.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        const Run run = lumo(arguments, bare);
        QCOMPARE(run.status, status);
        QVERIFY2(QRegularExpression(QRegularExpression::anchoredPattern(output),
                                    QRegularExpression::DotMatchesEverythingOption)
                     .match(run.output)
                     .hasMatch(),
                 qPrintable(run.output));
        QVERIFY2(run.error.contains(error), qPrintable(run.error));
        QVERIFY2(!run.error.contains(QStringLiteral("qt.qpa")), qPrintable(run.error));
    }

    // A command for the running instance never starts one.
    void commandsWithoutARunningInstance()
    {
        for (const QStringList& arguments :
             {QStringList{QStringLiteral("--quit")},
              QStringList{QStringLiteral("--dictation"), QStringLiteral("press")}}) {
            const Run run = lumo(arguments);
            QCOMPARE(run.status, 1);
            QCOMPARE(run.error, QStringLiteral("lumo: Lumo is not running\n"));
        }
        QVERIFY(LumoProcess::processesWithHome(m_home->path()).isEmpty());
    }

    // A key binding's command says its one line and nothing else, also on a busy machine: many at once used
    // to print the bus library's warnings from the exit handlers now and then.
    void commandsAtOnceSayOneLineEach()
    {
        std::vector<std::unique_ptr<QProcess>> commands;
        for (int index = 0; index < 24; ++index) {
            commands.push_back(std::make_unique<QProcess>());
            commands.back()->start(QStringLiteral(LUMO_EXECUTABLE),
                                   {QStringLiteral("--dictation"), QStringLiteral("press")});
        }
        for (const std::unique_ptr<QProcess>& command : commands) {
            QVERIFY(command->waitForFinished(TestWait::limitMs()));
            QCOMPARE(command->exitCode(), 1);
            QCOMPARE(QString::fromLocal8Bit(command->readAllStandardError()),
                     QStringLiteral("lumo: Lumo is not running\n"));
        }
    }

    // The running instance opens its windows on request, on the page asked for, and ends on --quit.
    void runningInstanceOpensWindowsAndQuits()
    {
        QVERIFY(startLumo());
        const QString settingsTitle = QStringLiteral("Engine — Lumo");
        QVERIFY(!windowShown(settingsTitle));
        QCOMPARE(lumo({QStringLiteral("--settings"), QStringLiteral("engine")}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(settingsTitle), TestWait::limitMs());
        QCOMPARE(lumo({QStringLiteral("--diagnostics")}).status, 0);
        QTRY_VERIFY_WITH_TIMEOUT(windowShown(QStringLiteral("Diagnostics — Lumo")), TestWait::limitMs());

        QCOMPARE(lumo({QStringLiteral("--quit")}).status, 0);
        QVERIFY(m_lumo->process().waitForFinished(TestWait::limitMs()));
        QCOMPARE(m_lumo->process().exitStatus(), QProcess::NormalExit);
        QCOMPARE(m_lumo->process().exitCode(), 0);
        QVERIFY(LumoProcess::logMessages().contains(QStringLiteral("App quitting")));
        m_lumo.reset();
    }

    // A key binding that runs `lumo --dictation` dictates into the focused application as the key does:
    // press and release, or the same command twice for desktops whose bindings fire only on press.
    void dictationFromTheCommandLine_data()
    {
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("stop");
        QTest::newRow("press, release") << QStringLiteral("press") << QStringLiteral("release");
        QTest::newRow("toggle twice") << QStringLiteral("toggle") << QStringLiteral("toggle");
    }

    void dictationFromTheCommandLine()
    {
        QFETCH(QString, start);
        QFETCH(QString, stop);
        PacedMicrophone microphone;
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());

        QCOMPARE(lumo({QStringLiteral("--dictation"), start}).status, 0);
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Recording started"), TestWait::limitMs()));
        // Speech before the recording has really begun would be lost, as it would with a person.
        QTest::qWait(400);
        microphone.play(TestMicrophone::sine(16000));
        QTest::qWait(1200);
        QCOMPARE(lumo({QStringLiteral("--dictation"), stop}).status, 0);

        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted"),
                                               TestWait::limitMs()));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, TestWait::limitMs());
    }

    // Cancel during the recording: nothing is sent, nothing pasted.
    void cancelFromTheCommandLine()
    {
        const qsizetype requestsBefore = m_server.requests().size();
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        QCOMPARE(lumo({QStringLiteral("--dictation"), QStringLiteral("press")}).status, 0);
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Recording started"), TestWait::limitMs()));
        QCOMPARE(lumo({QStringLiteral("--dictation"), QStringLiteral("cancel")}).status, 0);
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Dictation cancelled"), TestWait::limitMs()));
        QCOMPARE(lumo({QStringLiteral("--dictation"), QStringLiteral("release")}).status, 0);
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Dictation command: release"),
                                               TestWait::limitMs()));
        QCOMPARE(m_server.requests().size(), requestsBefore);
        QCOMPARE(target.text(), QString());
    }
};

QTEST_MAIN(CommandLineTest)
#include "tst_CommandLine.moc"
