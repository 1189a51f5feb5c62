#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "FakeExecutables.h"
#include "Process/ProcessInputError.h"
#include "Process/ProcessLaunchError.h"
#include "Process/Subprocess.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {
// Gone: no longer in the process table, or a zombie waiting for whoever adopted it.
bool processHasGone(const QByteArray& pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(QString::fromLatin1(pid)));
    if (!stat.open(QIODevice::ReadOnly)) {
        return true;
    }
    const QByteArray line = stat.readAll();
    return line.mid(line.lastIndexOf(')') + 2, 1) == "Z";
}

QByteArray fileContents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray();
}

// A child script that starts a long-running grandchild and writes its pid to the file named by "$1".
const QByteArray spawnsGrandchild = "sleep 300 &\necho $! > \"$1\"\nwait";
} // namespace

class SubprocessTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void runsTheChildToItsEnd_data()
    {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("hasInput");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("out");
        QTest::addColumn<QString>("err");
        QTest::addColumn<int>("exitCode");

        QTest::newRow("both streams and status 3")
            << QByteArray("echo out; echo err >&2; exit 3") << false << ""
            << "out\n"
            << "err\n"
            << 3;
        QTest::newRow("ended by a signal") << QByteArray("echo before; kill -KILL $$") << false << ""
                                           << "before\n"
                                           << "" << 9;
        QTest::newRow("stream that is not UTF-8 is empty")
            << QByteArray("printf 'caf\\303\\251'; printf 'cut \\303' >&2") << false << ""
            << "café"
            << "" << 0;
        QTest::newRow("no input reads the null device")
            << QByteArray("readlink /proc/$$/fd/0; cat") << false << ""
            << "/dev/null\n"
            << "" << 0;
        QTest::newRow("empty input ends at once") << QByteArray("cat; echo end") << true << ""
                                                  << "end\n"
                                                  << "" << 0;
        QTest::newRow("input text") << QByteArray("cat") << true << "héllo\nwörld"
                                    << "héllo\nwörld"
                                    << "" << 0;
    }

    void runsTheChildToItsEnd()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, hasInput);
        QFETCH(QString, input);
        FakeExecutables tools;
        const auto outcome = awaitOutcome(runSubprocess(tools.write(QStringLiteral("tool"), script), {}, {},
                                                        {}, hasInput ? std::optional(input) : std::nullopt));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QTEST(outcome.value->stdout, "out");
        QTEST(outcome.value->stderr, "err");
        QTEST(int(outcome.value->exitCode), "exitCode");
    }

    void carriesMegabytesOnBothStreamsAtOnce()
    {
        FakeExecutables tools;
        const QString tool =
            tools.write(QStringLiteral("tool"), "head -c 3000000 /dev/zero | tr '\\0' e >&2 &\n"
                                                "head -c 4000000 /dev/zero | tr '\\0' o\nwait");
        const auto outcome = awaitOutcome(runSubprocess(tool, {}));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->stdout, QString(4000000, QLatin1Char('o')));
        QCOMPARE(outcome.value->stderr, QString(3000000, QLatin1Char('e')));
    }

    // Each stream is counted as it arrives: a child that writes past the limit, on either stream, is killed
    // with everything it started, and an endless writer never grows memory.
    void outputPastTheLimitEndsTheChild_data()
    {
        const QByteArray limit = QByteArray::number(AnswerLimits::answerBytes);
        const QByteArray over = QByteArray::number(AnswerLimits::answerBytes + 1);
        const QByteArray grandchild = "sleep 300 &\necho $! > \"$1\"\n";
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<bool>("tooLarge");
        QTest::addColumn<bool>("startsGrandchild");
        QTest::newRow("output at the limit")
            << "head -c " + limit + " /dev/zero | tr '\\0' o" << false << false;
        QTest::newRow("output one byte over")
            << "head -c " + over + " /dev/zero | tr '\\0' o" << true << false;
        QTest::newRow("errors one byte over")
            << "head -c " + over + " /dev/zero | tr '\\0' e >&2" << true << false;
        QTest::newRow("endless output, with a grandchild") << grandchild + "yes" << true << true;
        QTest::newRow("endless errors, with a grandchild") << grandchild + "yes >&2" << true << true;
    }
    void outputPastTheLimitEndsTheChild()
    {
        QFETCH(QByteArray, script);
        QFETCH(bool, tooLarge);
        QFETCH(bool, startsGrandchild);
        FakeExecutables tools;
        const QString pidFile = tools.path() + QStringLiteral("/grandchild.pid");
        const auto outcome =
            awaitOutcome(runSubprocess(tools.write(QStringLiteral("tool"), script), {pidFile}));
        if (!tooLarge) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->stdout.size(), AnswerLimits::answerBytes);
            return;
        }
        const auto error = outcome.errorAs<AnswerTooLargeError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(error->kind(), AnswerTooLargeError::Kind::processOutput);
        if (startsGrandchild) {
            const QByteArray grandchild = fileContents(pidFile);
            QVERIFY(!grandchild.isEmpty());
            QTRY_VERIFY_WITH_TIMEOUT(processHasGone(grandchild), TestWait::limitMs());
        }
    }

    void passesArgumentsEnvironmentAndWorkingFolder()
    {
        FakeExecutables tools;
        QTemporaryDir folder;
        qputenv("LUMO_TEST_REPLACED", "outer");
        qputenv("LUMO_TEST_KEPT", "kept");
        const QString tool =
            tools.write(QStringLiteral("tool"), "printf '%s|' \"$@\" \"$LUMO_TEST_REPLACED\" "
                                                "\"$LUMO_TEST_KEPT\" \"$LUMO_TEST_ADDED\"; pwd -P");
        const auto outcome =
            awaitOutcome(runSubprocess(tool, {QStringLiteral("two words"), QStringLiteral("$HOME;*")},
                                       {{QStringLiteral("LUMO_TEST_REPLACED"), QStringLiteral("inner")},
                                        {QStringLiteral("LUMO_TEST_ADDED"), QStringLiteral("added")}},
                                       folder.path()));
        qunsetenv("LUMO_TEST_REPLACED");
        qunsetenv("LUMO_TEST_KEPT");
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->stdout, QStringLiteral("two words|$HOME;*|inner|kept|added|%1\n")
                                            .arg(QDir(folder.path()).canonicalPath()));
    }

    void reportsALaunchFailure_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<QString>("workingFolder");
        QTest::newRow("missing program") << "missing" << true << "";
        QTest::newRow("not executable") << "tool" << false << "";
        QTest::newRow("missing working folder") << "tool" << true << "/nonexistent/lumo-test";
    }

    void reportsALaunchFailure()
    {
        QFETCH(QString, name);
        QFETCH(bool, executable);
        QFETCH(QString, workingFolder);
        FakeExecutables tools;
        tools.write(QStringLiteral("tool"), "exit 0", executable);
        const auto outcome = awaitOutcome(
            runSubprocess(tools.path() + QLatin1Char('/') + name, {}, {},
                          workingFolder.isEmpty() ? std::nullopt : std::optional(workingFolder)));
        QVERIFY(outcome.errorAs<ProcessLaunchError>());
    }

    void cancellingEndsTheChildAndEverythingItStarted_data()
    {
        QTest::addColumn<QByteArray>("prologue");
        QTest::newRow("child that honours SIGTERM") << QByteArray();
        QTest::newRow("child and grandchild that ignore SIGTERM") << QByteArray("trap '' TERM\n");
    }

    void cancellingEndsTheChildAndEverythingItStarted()
    {
        QFETCH(QByteArray, prologue);
        FakeExecutables tools;
        const QString pidFile = tools.path() + QStringLiteral("/grandchild.pid");
        const QString tool = tools.write(QStringLiteral("tool"), prologue + spawnsGrandchild);
        CancellationToken token;
        QTimer watcher;
        connect(&watcher, &QTimer::timeout, [&] {
            if (!fileContents(pidFile).isEmpty()) {
                token.cancel();
            }
        });
        watcher.start(10);
        const auto outcome = awaitOutcome(runSubprocess(tool, {pidFile}, {}, {}, {}, token));
        QVERIFY(outcome.errorAs<CancellationError>());
        const QByteArray grandchild = fileContents(pidFile);
        QTRY_VERIFY(processHasGone(grandchild));
    }

    void cancelledBeforeTheStartLaunchesNothing()
    {
        FakeExecutables tools;
        const QString marker = tools.path() + QStringLiteral("/ran");
        CancellationToken token;
        token.cancel();
        const auto outcome = awaitOutcome(
            runSubprocess(tools.write(QStringLiteral("tool"), "touch \"$1\""), {marker}, {}, {}, {}, token));
        QVERIFY(outcome.errorAs<CancellationError>());
        QVERIFY(!QFile::exists(marker));
    }

    void inputThatCannotBeWrittenFailsAndEndsTheGroup()
    {
        FakeExecutables tools;
        const QString pidFile = tools.path() + QStringLiteral("/grandchild.pid");
        // The child closes its input unread once its grandchild runs; more than a pipe buffer must then fail.
        const QString tool =
            tools.write(QStringLiteral("tool"), "sleep 300 </dev/null &\necho $! > \"$1\"\nexec 0<&-\nwait");
        const auto outcome =
            awaitOutcome(runSubprocess(tool, {pidFile}, {}, {}, QString(1 << 20, QLatin1Char('x'))));
        QVERIFY(outcome.errorAs<ProcessInputError>());
        const QByteArray grandchild = fileContents(pidFile);
        QVERIFY(!grandchild.isEmpty());
        QTRY_VERIFY(processHasGone(grandchild));
    }
};

QTEST_GUILESS_MAIN(SubprocessTest)
#include "tst_Subprocess.moc"
