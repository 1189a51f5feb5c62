// The windows of KDE Plasma's KWin, asked through its D-Bus scripting: a real KWin (Debian's kwin-wayland,
// on its virtual output) on a session bus of the test's own, a Wayland test target with a known app_id, and
// the answers' guard against anyone but KWin answering.
#include "Platform/PrivateTempFolder.h"
#include "Platform/Wayland/KWinScriptAnswers.h"
#include "Platform/Wayland/KWinWindows.h"
#include "Platform/Wayland/WaylandDesktopApplications.h"

#include "PrivateSessionBus.h"
#include "TargetApplication.h"
#include "TestWait.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QUuid>

#include <memory>

#include <csignal>

namespace {
const QString windowClass = QStringLiteral("org.example.Notes");

// KWin on a virtual output, its Wayland socket in a runtime folder of its own, on the test's session bus.
// It runs from a copy of its program: the installed one carries a file capability (raising its resource
// limits) that a container may not grant, and then it cannot be started at all.
class TestKWin {
public:
    bool start()
    {
        const QString program = m_folder.filePath(QStringLiteral("kwin_wayland"));
        if (!m_runtime.isValid() || !QFile::copy(QStringLiteral("/usr/bin/kwin_wayland"), program) ||
            !QFile::setPermissions(program, QFile::ReadOwner | QFile::ExeOwner)) {
            return false;
        }
        QFile::setPermissions(m_runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), m_runtime.path());
        for (const char* name : {"WAYLAND_DISPLAY", "DISPLAY", "QT_QPA_PLATFORM"}) {
            environment.remove(QString::fromLatin1(name));
        }
        m_process.setProcessEnvironment(environment);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, {QStringLiteral("--virtual"), QStringLiteral("--socket"),
                                  QStringLiteral("wayland-kwin"), QStringLiteral("--no-lockscreen")});
        if (!m_process.waitForStarted(TestWait::limitMs())) {
            return false;
        }
        // Up once its name is on the bus and its socket is there; a KWin that ended is not waited for.
        const bool settled = QTest::qWaitFor(
            [this] {
                return m_process.state() != QProcess::Running ||
                       (QDBusConnection::sessionBus().interface()->isServiceRegistered(
                            QStringLiteral("org.kde.KWin")) &&
                        QFile::exists(socket()));
            },
            TestWait::limitMs());
        return settled && m_process.state() == QProcess::Running;
    }

    void stop()
    {
        m_process.terminate();
        m_process.waitForFinished(TestWait::limitMs());
    }

    QString socket() const { return m_runtime.filePath(QStringLiteral("wayland-kwin")); }
    qint64 processId() const { return m_process.processId(); }

    ~TestKWin() { stop(); }

private:
    QTemporaryDir m_folder;
    QTemporaryDir m_runtime;
    QProcess m_process;
};

QStringList scriptsLeft()
{
    return QDir(PrivateTempFolder::path()).entryList({QStringLiteral("kwin-*")}, QDir::Files);
}
} // namespace

class KWinWindowsTest : public QObject {
    Q_OBJECT

    PrivateSessionBus m_bus;
    TestKWin m_kwin;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_bus.start());
        QVERIFY2(m_kwin.start(), "needs kwin-wayland (scripts/bootstrap.sh installs it)");
    }

    // The focused window is the target's, known by its app_id and process; the running applications list
    // it once; and no script stays behind, in KWin or on disk.
    void focusedAndRunningApplications()
    {
        TargetApplication target({windowClass, false, 0, m_kwin.socket(), false});
        QVERIFY(target.start());
        KWinWindows windows;
        std::optional<CompositorWindow> focused;
        QVERIFY(QTest::qWaitFor(
            [&] {
                focused = windows.focused();
                return focused && focused->appID == windowClass;
            },
            TestWait::limitMs()));
        QCOMPARE(focused->pid, target.processId());

        const QList<CompositorWindow> all = windows.windows();
        QCOMPARE(std::count_if(all.cbegin(), all.cend(),
                               [](const CompositorWindow& window) { return window.appID == windowClass; }),
                 1);
        // The focus script's file goes once KWin has read it.
        QVERIFY(QTest::qWaitFor([] { return scriptsLeft().isEmpty(); }, TestWait::limitMs()));

        WaylandDesktopApplications applications(std::make_unique<KWinWindows>());
        std::optional<DesktopApplication> front;
        QVERIFY(QTest::qWaitFor(
            [&] {
                front = applications.frontmost();
                return front.has_value();
            },
            TestWait::limitMs()));
        QCOMPARE(front->bundleID, windowClass);
        QVERIFY(!front->isThisProcess);
        QVERIFY(applications.running().contains(*front));
    }

    // The focused window is asked at every press of the dictation key: it is known without a question to
    // KWin, so a KWin that does not answer (stopped here) holds nothing up and the window the user works in
    // is still known. A window that takes the focus later is known from then on; once KWin has gone,
    // nothing is.
    void followsTheFocusWithoutAskingKWin()
    {
        TargetApplication notes({windowClass, false, 0, m_kwin.socket(), false});
        QVERIFY(notes.start());
        KWinWindows windows;
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::optional<CompositorWindow> focused = windows.focused();
                return focused && focused->appID == windowClass;
            },
            TestWait::limitMs()));

        QCOMPARE(::kill(pid_t(m_kwin.processId()), SIGSTOP), 0);
        const std::optional<CompositorWindow> whileStopped = windows.focused();
        QCOMPARE(::kill(pid_t(m_kwin.processId()), SIGCONT), 0);
        QVERIFY(whileStopped);
        QCOMPARE(whileStopped->appID, windowClass);
        QCOMPARE(whileStopped->pid, notes.processId());

        const QString sketchClass = QStringLiteral("org.example.Sketch");
        TargetApplication sketch({sketchClass, false, 0, m_kwin.socket(), false});
        QVERIFY(sketch.start());
        QVERIFY(QTest::qWaitFor(
            [&] {
                const std::optional<CompositorWindow> focused = windows.focused();
                return focused && focused->appID == sketchClass && focused->pid == sketch.processId();
            },
            TestWait::limitMs()));

        m_kwin.stop();
        QVERIFY(QTest::qWaitFor([&] { return !windows.focused(); }, TestWait::limitMs()));
    }

    // Anyone on the session bus can call the answers' object: only the first answer to the question asked,
    // from the bus name that holds KWin's, counts.
    void onlyKWinsAnswerCounts()
    {
        QThread thread;
        KWinScriptAnswers answers;
        answers.moveToThread(&thread);
        thread.start();
        const auto cleanup = qScopeGuard([&] {
            thread.quit();
            thread.wait();
        });
        QDBusConnection receiver =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("r"));
        QDBusConnection kwin =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("k"));
        QDBusConnection stranger =
            QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("s"));
        QVERIFY(receiver.registerObject(KWinWindows::answersPath, &answers,
                                        QDBusConnection::ExportScriptableSlots));
        const auto send = [&](QDBusConnection& from, const QString& token, const QString& text) {
            // Blocking: the answer has been handled when the reply comes.
            const QDBusMessage reply = from.call(
                QDBusMessage::createMethodCall(receiver.baseService(), KWinWindows::answersPath,
                                               KWinWindows::answersInterface, QStringLiteral("answer"))
                    << token << text,
                QDBus::Block, TestWait::limitMs());
            return reply.type() == QDBusMessage::ReplyMessage;
        };

        answers.expect(QStringLiteral("question"), kwin.baseService());
        QVERIFY(send(stranger, QStringLiteral("question"), QStringLiteral("[\"a stranger's\"]")));
        QVERIFY(send(kwin, QStringLiteral("an earlier question"), QStringLiteral("[\"stale\"]")));
        QVERIFY(send(kwin, QStringLiteral("question"), QStringLiteral("[\"KWin's\"]")));
        QVERIFY(send(kwin, QStringLiteral("question"), QStringLiteral("[\"a second\"]")));
        QCOMPARE(answers.wait(TestWait::limitMs()), std::optional(QStringLiteral("[\"KWin's\"]")));
        // Once collected, the question is closed: even KWin's late answer is dropped.
        QVERIFY(send(kwin, QStringLiteral("question"), QStringLiteral("[\"late\"]")));
        QCOMPARE(answers.wait(0), std::nullopt);

        // The focus reports: a stranger's under the watch's token is dropped, KWin's latest one counts.
        answers.watch(QStringLiteral("focus"), kwin.baseService());
        QVERIFY(send(kwin, QStringLiteral("focus"), QStringLiteral("[\"first\"]")));
        QVERIFY(send(stranger, QStringLiteral("focus"), QStringLiteral("[\"a stranger's\"]")));
        QCOMPARE(answers.latestReport(), std::optional(QStringLiteral("[\"first\"]")));
        QVERIFY(send(kwin, QStringLiteral("focus"), QStringLiteral("[\"now\"]")));
        QCOMPARE(answers.latestReport(), std::optional(QStringLiteral("[\"now\"]")));
        // A report under another token says nothing of the focus.
        QVERIFY(send(kwin, QStringLiteral("question"), QStringLiteral("[\"late\"]")));
        QCOMPARE(answers.latestReport(), std::optional(QStringLiteral("[\"now\"]")));
        answers.watch({}, {});
        QVERIFY(send(kwin, QStringLiteral("focus"), QStringLiteral("[\"gone\"]")));
        QCOMPARE(answers.latestReport(), std::nullopt);

        receiver.unregisterObject(KWinWindows::answersPath);
        for (const QString& name : {QStringLiteral("r"), QStringLiteral("k"), QStringLiteral("s")}) {
            QDBusConnection::disconnectFromBus(name);
        }
    }

    // Without KWin nothing is known, at once.
    void withoutKWinNothingIsKnown()
    {
        m_kwin.stop();
        QVERIFY(QTest::qWaitFor(
            [] {
                return !QDBusConnection::sessionBus().interface()->isServiceRegistered(
                    QStringLiteral("org.kde.KWin"));
            },
            TestWait::limitMs()));
        KWinWindows windows;
        QCOMPARE(windows.focused().has_value(), false);
        QVERIFY(windows.windows().isEmpty());
    }
};

QTEST_GUILESS_MAIN(KWinWindowsTest)
#include "tst_KWinWindows.moc"
