#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "FakeExecutables.h"
#include "Foundation/FileError.h"
#include "Intelligence/CLIChatClient.h"
#include "Intelligence/DictationModeProcessor.h"
#include "Platform/PrivateTempFolder.h"
#include "Process/ProcessLaunchError.h"
#include "ReadyChatClient.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

Q_DECLARE_METATYPE(LumoCLITool)

namespace {
QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// A stand-in tool that records its arguments, working folder (and its permissions) and standard input in
// `record`, then behaves as `behaviour` says.
QByteArray recordingTool(const QString& record, const QByteArray& behaviour)
{
    return "rec='" + record.toUtf8() +
           "'\n"
           "printf '%s\\0' \"$@\" > \"$rec/args\"\n"
           "pwd > \"$rec/cwd\"\n"
           "stat -c %a . > \"$rec/mode\"\n"
           "cat > \"$rec/stdin\"\n" +
           behaviour;
}

class ToolFixture {
public:
    ToolFixture()
        : m_savedPath(qgetenv("PATH"))
    {
        // The fakes come first; PATH keeps only the system folders the fakes' commands live in, which the
        // lookup searches anyway.
        qputenv("LUMO_CLI_PATH", m_fakes.path().toUtf8());
        qputenv("PATH", "/usr/bin:/bin");
    }
    ~ToolFixture()
    {
        qunsetenv("LUMO_CLI_PATH");
        qputenv("PATH", m_savedPath);
    }

    void install(LumoCLITool tool, const QByteArray& behaviour) const
    {
        m_fakes.write(tool.binaryName(), recordingTool(m_record.path(), behaviour));
    }
    void uninstall(LumoCLITool tool) const { QFile::remove(m_fakes.path() + '/' + tool.binaryName()); }

    bool ran() const { return QFile::exists(m_record.path() + "/args"); }
    QStringList arguments() const
    {
        QStringList list;
        for (const QByteArray& argument : contents(m_record.path() + "/args").split('\0')) {
            list.append(QString::fromUtf8(argument));
        }
        list.removeLast(); // after the last terminator
        return list;
    }
    QString folder() const { return QString::fromUtf8(contents(m_record.path() + "/cwd").trimmed()); }
    QByteArray folderMode() const { return contents(m_record.path() + "/mode").trimmed(); }
    QByteArray input() const { return contents(m_record.path() + "/stdin"); }
    QString marker(const QString& name) const { return m_record.path() + '/' + name; }

private:
    TemporaryHome m_home;
    FakeExecutables m_fakes;
    QTemporaryDir m_record;
    QByteArray m_savedPath;
};

bool isScratchFolder(const QString& path)
{
    static const QRegularExpression name(
        QStringLiteral("^lumo-cli-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}$"));
    const QFileInfo info(path);
    return info.absolutePath() == QFileInfo(PrivateTempFolder::path()).canonicalFilePath() &&
           name.match(info.fileName()).hasMatch();
}

const QByteArray kAnswers = "printf '  The reply.\\n\\n'";
} // namespace

class CLIChatClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What the user dictated reaches the tool on its standard input, never on its command line, where any
    // local user could read it while the tool runs.
    void runsTheToolWithThePromptOnItsInput_data()
    {
        QTest::addColumn<LumoCLITool>("tool");
        QTest::addColumn<QString>("model");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QStringList>("arguments");
        const QString multiLine =
            QStringLiteral("<<<TRANSCRIPT\nrm -rf \"$HOME\"; echo `id` > x\nTRANSCRIPT");
        QTest::newRow("claude") << LumoCLITool(LumoCLITool::claude) << "sonnet" << multiLine
                                << QStringList{"-p", "--model", "sonnet"};
        QTest::newRow("claude, empty model") << LumoCLITool(LumoCLITool::claude) << ""
                                             << "hi" << QStringList{"-p", "--model", "haiku"};
        QTest::newRow("claude, blank model") << LumoCLITool(LumoCLITool::claude) << " "
                                             << "hi" << QStringList{"-p", "--model", " "};
        QTest::newRow("codex") << LumoCLITool(LumoCLITool::codex) << "gpt-5.5" << multiLine
                               << QStringList{
                                      "exec", "--skip-git-repo-check", "-c", "model_reasoning_effort=\"low\"",
                                      "-c",   "model=\"gpt-5.5\"",     "-"};
        QTest::newRow("codex, empty model")
            << LumoCLITool(LumoCLITool::codex) << ""
            << "hi" << QStringList{"exec", "--skip-git-repo-check", "-c", "model_reasoning_effort=\"low\"",
                                   "-c",   "model=\"gpt-5.5\"",     "-"};
        QTest::newRow("codex, model that tries to add an option")
            << LumoCLITool(LumoCLITool::codex) << "o3\"\nsandbox_mode=\"danger-full-access\\"
            << "hi" << QStringList{"exec", "--skip-git-repo-check",
                                   "-c",   "model_reasoning_effort=\"low\"",
                                   "-c",   "model=\"o3\\\"\\nsandbox_mode=\\\"danger-full-access\\\\\"",
                                   "-"};
        QTest::newRow("gemini") << LumoCLITool(LumoCLITool::gemini) << "" << multiLine
                                << QStringList{"-m", "gemini-2.5-flash"};
    }

    void runsTheToolWithThePromptOnItsInput()
    {
        QFETCH(LumoCLITool, tool);
        QFETCH(QString, model);
        QFETCH(QString, user);
        QFETCH(QStringList, arguments);
        const QString prompt = "Be brief.\n\n" + user;
        if (tool.value() == LumoCLITool::codex) {
            QCOMPARE(arguments.at(3).size(), 28);
        }

        const ToolFixture fixture;
        fixture.install(tool, kAnswers);
        const CLIChatClient client(tool, model);
        QCOMPARE(client.id(), "cli." + tool.binaryName());
        QCOMPARE(client.model(), model.isEmpty() ? tool.defaultModel() : model);
        const CLIChatClient::Invocation plan = CLIChatClient::invocation(tool, client.model(), prompt);
        QCOMPARE(plan.arguments, arguments);
        QCOMPARE(plan.standardInput, prompt);

        QCOMPARE(awaitOutcome(client.complete("Be brief.", user)).value, QString("The reply."));
        QCOMPARE(fixture.arguments(), arguments);
        QCOMPARE(fixture.input(), prompt.toUtf8());
        if (tool.value() == LumoCLITool::codex) {
            QVERIFY2(isScratchFolder(fixture.folder()), qPrintable(fixture.folder()));
            QCOMPARE(fixture.folderMode(), QByteArray("700"));
            QVERIFY(!QFileInfo::exists(fixture.folder()));
        } else {
            QCOMPARE(fixture.folder(), QDir::current().canonicalPath());
        }
    }

    // While the tool runs, its command line (which every local user can read) holds nothing of the dictation.
    void theDictationIsNotOnTheCommandLineWhileTheToolRuns()
    {
        const ToolFixture fixture;
        const QString seen = fixture.marker(QStringLiteral("cmdline"));
        fixture.install(LumoCLITool::claude,
                        "tr '\\0' ' ' < /proc/$$/cmdline > '" + seen.toUtf8() + "'; echo done");
        const CLIChatClient client(LumoCLITool::claude, "");
        QCOMPARE(awaitOutcome(client.complete("Be brief.", "my secret dictation")).value, QString("done"));
        const QByteArray commandLine = contents(seen);
        QVERIFY2(commandLine.contains("--model"), commandLine.constData());
        QVERIFY2(!commandLine.contains("secret"), commandLine.constData());
    }

    void outcomes_data()
    {
        QTest::addColumn<QByteArray>("behaviour");
        QTest::addColumn<QString>("result"); // the reply, or the failure's description
        QTest::newRow("reply wrapped in blanks") << QByteArray("printf ' \\t Yes. \\n'") << "Yes.";
        QTest::newRow("standard error ignored on success")
            << QByteArray("echo Yes; echo warning >&2") << "Yes";
        QTest::newRow("non-zero exit") << QByteArray("echo partial; echo 'quota exceeded' >&2; exit 3")
                                       << "Chat completion HTTP 3: quota exceeded\n";
        QTest::newRow("exit 1, silent") << QByteArray("exit 1") << "Chat completion HTTP 1: ";
        QTest::newRow("only line breaks")
            << QByteArray("printf '\\n\\n'") << "Chat completion returned no text";
        QTest::newRow("only white space")
            << QByteArray("printf ' \\t \\r\\n'") << "Chat completion returned no text";
        QTest::newRow("output without end")
            << QByteArray("yes")
            << AnswerTooLargeError(AnswerTooLargeError::Kind::processOutput, AnswerLimits::answerBytes)
                   .description();
    }

    void outcomes()
    {
        QFETCH(QByteArray, behaviour);
        QFETCH(QString, result);
        const ToolFixture fixture;
        fixture.install(LumoCLITool::codex, behaviour);
        const CLIChatClient client(LumoCLITool::codex, "");
        const Outcome<QString> outcome = awaitOutcome(client.complete("s", "u"));
        QCOMPARE(outcome.succeeded() ? *outcome.value : outcome.errorText(), result);
        QVERIFY(isScratchFolder(fixture.folder()));
        QVERIFY(!QFileInfo::exists(fixture.folder()));
    }

    void aMissingToolIsFoundOnlyByANewClient()
    {
        const ToolFixture fixture;
        const CLIChatClient before(LumoCLITool::gemini, "");
        QVERIFY(!before.executablePath());
        fixture.install(LumoCLITool::gemini, kAnswers);
        const Outcome<QString> missing = awaitOutcome(before.complete("s", "u"));
        QCOMPARE(missing.errorAs<ChatClientError>(), ChatClientError::invalidResponse());
        QCOMPARE(missing.errorText(), QString("Chat completion: non-HTTP response"));
        QVERIFY(!fixture.ran());

        const CLIChatClient after(LumoCLITool::gemini, "");
        QCOMPARE(awaitOutcome(after.complete("s", "u")).value, QString("The reply."));
    }

    void aToolRemovedSinceFailsToLaunch()
    {
        const ToolFixture fixture;
        fixture.install(LumoCLITool::claude, kAnswers);
        const CLIChatClient client(LumoCLITool::claude, "");
        fixture.uninstall(LumoCLITool::claude);
        QVERIFY(awaitOutcome(client.complete("s", "u")).errorAs<ProcessLaunchError>());
    }

    void detectsInstalledToolsInCatalogueOrder()
    {
        const ToolFixture fixture;
        QCOMPARE(CLIChatClient::detectInstalledTools(), QList<LumoCLITool>());
        fixture.install(LumoCLITool::codex, kAnswers);
        QCOMPARE(CLIChatClient::detectInstalledTools(), QList<LumoCLITool>{LumoCLITool::codex});
        fixture.install(LumoCLITool::gemini, kAnswers);
        fixture.install(LumoCLITool::claude, kAnswers);
        QCOMPARE(CLIChatClient::detectInstalledTools(),
                 (QList<LumoCLITool>{LumoCLITool::claude, LumoCLITool::codex, LumoCLITool::gemini}));
    }

    void cancellingEndsAToolThatIgnoresTheTerminateRequest()
    {
        const ToolFixture fixture;
        const QString started = fixture.marker("started");
        fixture.install(LumoCLITool::codex, "trap '' TERM\n: > '" + started.toUtf8() + "'\nsleep 300");
        const CLIChatClient client(LumoCLITool::codex, "");
        CancellationToken token;
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            if (QFile::exists(started)) {
                token.cancel();
            }
        });
        poll.start(20);
        const Outcome<QString> outcome = awaitOutcome(client.complete("s", "u", token));
        QVERIFY(outcome.errorAs<CancellationError>());
        QVERIFY(isScratchFolder(fixture.folder()));
        QVERIFY(!QFileInfo::exists(fixture.folder()));
    }

    void aScratchFolderThatCannotBeMadeFailsTheCall()
    {
        const ToolFixture fixture;
        fixture.install(LumoCLITool::codex, kAnswers);
        const CLIChatClient client(LumoCLITool::codex, "");
        // No private temporary folder can be made below a plain file; the shared one must not be used
        // instead.
        QTemporaryDir blocked;
        QFile file(blocked.path() + "/not-a-folder");
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        const QByteArray savedTmp = qgetenv("TMPDIR");
        QVERIFY(QDir(PrivateTempFolder::path()).removeRecursively());
        qputenv("TMPDIR", file.fileName().toUtf8());
        const Outcome<QString> outcome = awaitOutcome(client.complete("s", "u"));

        // Through a mode, the dictation keeps its raw transcript and says why.
        const DictationModeProcessor processor(
            LLMSelection{LLMProvider::codexCLI(""), ""}, [](const LLMSelection&) {
                return readyClient(std::make_shared<CLIChatClient>(LumoCLITool::codex, ""));
            });
        const Outcome<DictationModeOutcome> processed =
            awaitOutcome(processor.process(" raw words ", DictationMode::builtInModes()[1]));
        savedTmp.isNull() ? qunsetenv("TMPDIR") : qputenv("TMPDIR", savedTmp);

        QVERIFY2(outcome.errorAs<FileError>(), qPrintable(outcome.errorText()));
        QVERIFY(!fixture.ran());
        QCOMPARE(processed.value->text, QString("raw words"));
        QVERIFY(!processed.value->usedLLM);
        QVERIFY(processed.value->llmErrorDescription->startsWith("Could not create"));
    }
};

QTEST_GUILESS_MAIN(CLIChatClientTest)
#include "tst_CLIChatClient.moc"
