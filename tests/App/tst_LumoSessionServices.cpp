// lumo-test-resource: lumo-instance
// lumo-test-resource: former-keyring
// lumo-test-resource: keyboard
// The real application where a service of the session is missing or misbehaves: no display, no session bus,
// a keyring that never answers, and temporary folders that killed runs left behind. Lumo's windows and its
// single-instance name are the real ones, hence the locks shared with the other tests that start Lumo; its
// guide and dashboard take the X keyboard focus, where another test's paste chord would go astray.
#include "LumoProcess.h"
#include "SilentKeyring.h"
#include "StoppableKeyring.h"
#include "TemporaryHome.h"
#include "TestWait.h"
#include "X11Windows.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/prctl.h>

namespace {
const QString windowClass = QStringLiteral("lumo");
const QString mainWindowTitle = QStringLiteral("Lumo");

// The processes whose parent is this one: what a started program leaves behind once it has ended, since
// this process adopts the orphans of its descendants.
QList<qint64> childProcesses()
{
    QList<qint64> found;
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString& task : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(tasks.filePath(task) + QStringLiteral("/children"));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        for (const QByteArray& pid : file.readAll().simplified().split(' ')) {
            if (!pid.isEmpty()) {
                found.append(pid.toLongLong());
            }
        }
    }
    return found;
}

QString commandOf(qint64 pid)
{
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    return file.open(QIODevice::ReadOnly)
               ? QString::fromLocal8Bit(file.readAll().replace('\0', ' ')).trimmed()
               : QString();
}
} // namespace

class LumoSessionServicesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    X11Windows m_windows;

    bool mainWindowShown() { return !m_windows.viewableWindows(windowClass, mainWindowTitle).isEmpty(); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_windows.isConnected(), "needs the X display of scripts/test.sh");
        // Orphans of the programs this test starts become its children, so nothing they leave goes unseen.
        QCOMPARE(::prctl(PR_SET_CHILD_SUBREAPER, 1), 0);
    }

    void init() { m_home = std::make_unique<TemporaryHome>(); }

    void cleanup()
    {
        QVERIFY2(LumoProcess::processesWithHome(m_home->path()).isEmpty(),
                 "a process of the test is still running");
        m_home.reset();
    }

    // Without any display Lumo says what it needs and ends, instead of Qt's abort.
    void withoutADisplayItSaysWhatItNeeds_data()
    {
        QTest::addColumn<QString>("display");
        QTest::addColumn<QString>("said");
        QTest::newRow("nothing set") << QString()
                                     << "lumo: Lumo needs an X11 or Wayland session, and neither DISPLAY nor "
                                        "WAYLAND_DISPLAY is set.\n";
        QTest::newRow("display that is not there")
            << ":64999"
            << "lumo: Lumo needs an X11 or Wayland session, and the X display :64999 cannot be reached.\n";
    }

    void withoutADisplayItSaysWhatItNeeds()
    {
        QFETCH(QString, display);
        QFETCH(QString, said);
        QProcess lumo;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        if (!display.isEmpty()) {
            environment.insert(QStringLiteral("DISPLAY"), display);
        }
        lumo.setProcessEnvironment(environment);
        lumo.start(QStringLiteral(LUMO_EXECUTABLE), {});
        QVERIFY(lumo.waitForFinished(TestWait::limitMs()));
        QCOMPARE(lumo.exitStatus(), QProcess::NormalExit);
        QCOMPARE(lumo.exitCode(), 1);
        QCOMPARE(QString::fromLocal8Bit(lumo.readAllStandardError()), said);
    }

    // Without a session bus nothing starts one (the D-Bus libraries would, through the X display, and leave
    // it running), and Lumo says why it cannot read keys.
    void withoutASessionBusNoneIsLaunched()
    {
        QTemporaryDir runtime;
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QProcessEnvironment environment = lumo.process().processEnvironment();
        environment.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        lumo.process().setProcessEnvironment(environment);
        lumo.process().setProcessChannelMode(QProcess::SeparateChannels);
        QVERIFY(lumo.start());
        QVERIFY(LumoProcess::waitForLogMessage(
            QStringLiteral(
                "Groq API key/backend setup failed: There is no session bus, so the keyring cannot be "
                "reached"),
            TestWait::limitMs()));
        QVERIFY(QTest::qWaitFor([this] { return mainWindowShown(); }, TestWait::limitMs()));
        QVERIFY(lumo.terminate(TestWait::limitMs()));
        QCOMPARE(lumo.process().exitCode(), 0);
        QVERIFY(lumo.process().readAllStandardError().contains(
            "lumo: no session bus (none is set up for this session, and none is started)"));

        QStringList left;
        for (const qint64 pid : childProcesses()) {
            left.append(commandOf(pid));
            ::kill(pid_t(pid), SIGKILL);
        }
        QCOMPARE(left, QStringList());
    }

    // The keyring is asked off the main thread and for a bounded time: the windows come, the state is said
    // plainly, and SIGTERM ends Lumo.
    void aKeyringThatNeverAnswersHoldsNothingUp()
    {
        const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const auto restoreSessionBus = qScopeGuard([&] { qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus); });
        SilentKeyring keyring;
        QVERIFY2(keyring.start(), qPrintable(keyring.problem()));
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(QTest::qWaitFor([this] { return mainWindowShown(); }, TestWait::limitMs()));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("The keyring is not answering"),
                                               TestWait::limitMs()));
        QVERIFY(LumoProcess::waitForLogMessage(
            QStringLiteral(
                "Groq API key/backend setup failed: The keyring is not answering (no reply within 10 "
                "seconds)"),
            TestWait::limitMs()));
        QVERIFY(keyring.callsTaken() > 0);
        QVERIFY(lumo.terminate(TestWait::limitMs()));
        QCOMPARE(lumo.process().exitCode(), 0);
    }

    // A keyring stopped before the start while the key is in the environment: the window is there at once,
    // and once the keyring has not answered in time the engine takes the key from the environment, as it
    // does without a key in the keyring, and the log says why. Once the keyring answers again the engine is
    // looked at anew; the keyring has no key, so the one in use is kept.
    void aStoppedKeyringLeavesTheEnvironmentsKey()
    {
        const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        const auto restore = qScopeGuard([&] {
            qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus);
            qunsetenv("GROQ_API_KEY");
        });
        StoppableKeyring keyring;
        QVERIFY2(keyring.start(), qPrintable(keyring.problem()));
        keyring.stop();
        qputenv("GROQ_API_KEY", "gsk_end-to-end-key-0123456789abcdef");
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(QTest::qWaitFor([this] { return mainWindowShown(); }, TestWait::limitMs()));
        QVERIFY(LumoProcess::waitForLogMessage(
            QStringLiteral("The keyring could not be read (The keyring is not answering (no reply within 10 "
                           "seconds)); the API key is taken from GROQ_API_KEY"),
            TestWait::limitMs()));
        const QString ready =
            QStringLiteral("Groq Whisper backend ready. API key source resolved without exposing key.");
        QVERIFY(LumoProcess::waitForLogMessage(ready, TestWait::limitMs()));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Hotkey installed"), TestWait::limitMs()));

        keyring.resume();
        QVERIFY(
            LumoProcess::waitForLogMessage(QStringLiteral("The keyring answers again"), TestWait::limitMs()));
        QVERIFY(LumoProcess::waitForLogMessage(
            QStringLiteral("Groq Whisper Large v3 backend unchanged; the running engine is kept."),
            TestWait::limitMs()));
        QVERIFY(lumo.terminate(TestWait::limitMs()));
        QCOMPARE(lumo.process().exitCode(), 0);
    }

    // A run that was killed left its temporary folder (a recording in it) behind: the next start removes it,
    // and nothing that is not known to be such a folder.
    void foldersOfKilledRunsAreRemovedAtStart()
    {
        QTemporaryDir temporary;
        const QString stale = temporary.filePath(QStringLiteral("lumo-Ab1Cd2"));
        const QString foreign = temporary.filePath(QStringLiteral("lumo-Ef3Gh4"));
        for (const QString& folder : {stale, foreign}) {
            QVERIFY(QDir().mkdir(folder));
            QFile recording(folder + QStringLiteral("/lumo-upload.wav"));
            QVERIFY(recording.open(QIODevice::WriteOnly));
            recording.write("RIFF");
        }
        // The owner file of a process that has ended: nobody holds its lock.
        QFile owner(stale + QStringLiteral("/.owner"));
        QVERIFY(owner.open(QIODevice::WriteOnly));
        owner.write("999999\n");
        owner.close();

        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QProcessEnvironment environment = lumo.process().processEnvironment();
        environment.insert(QStringLiteral("TMPDIR"), temporary.path());
        lumo.process().setProcessEnvironment(environment);
        QVERIFY(lumo.start());
        QVERIFY(LumoProcess::waitForLogMessage(
            QStringLiteral("Removed the temporary folder %1 that an ended run left behind").arg(stale),
            TestWait::limitMs()));
        QVERIFY(!QFileInfo::exists(stale));
        QVERIFY(QFileInfo::exists(foreign + QStringLiteral("/lumo-upload.wav")));
        QVERIFY(lumo.terminate(TestWait::limitMs()));
    }
};

QTEST_MAIN(LumoSessionServicesTest)
#include "tst_LumoSessionServices.moc"
