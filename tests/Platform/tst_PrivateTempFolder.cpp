// The private temporary folder, and the removal of the folders that killed runs leave behind. The runs are
// this program started again as a child ("--hold-folder"), which makes its folder and waits.
#include "Platform/PrivateTempFolder.h"

#include "TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

namespace {
const char* const holdArgument = "--hold-folder";

// The child's part: make the folder, say where it is, and wait until the test closes standard input.
int holdFolder()
{
    std::printf("%s\n", qPrintable(PrivateTempFolder::path()));
    std::fflush(stdout);
    char buffer[64];
    while (::read(STDIN_FILENO, buffer, sizeof buffer) > 0) {
    }
    return 0;
}

// A run of this program holding its folder.
class Run {
public:
    Run()
    {
        m_process.setProgram(QCoreApplication::applicationFilePath());
        m_process.setArguments({QString::fromLatin1(holdArgument)});
        m_process.start();
    }
    ~Run()
    {
        m_process.closeWriteChannel();
        m_process.waitForFinished(TestWait::limitMs());
    }
    // The folder it made; empty when it did not say.
    QString folder()
    {
        while (m_folder.isEmpty() && m_process.waitForReadyRead(TestWait::limitMs())) {
            if (m_process.canReadLine()) {
                m_folder = QString::fromLocal8Bit(m_process.readLine().trimmed());
            }
        }
        return m_folder;
    }
    void killHard()
    {
        ::kill(pid_t(m_process.processId()), SIGKILL);
        m_process.waitForFinished(TestWait::limitMs());
    }

private:
    QProcess m_process;
    QString m_folder;
};

bool makeFolder(const QString& path, const QByteArray& owner)
{
    if (!QDir().mkdir(path)) {
        return false;
    }
    QFile file(path + QStringLiteral("/recording.wav"));
    if (!file.open(QIODevice::WriteOnly)) {
        return false;
    }
    file.write("RIFF");
    file.close();
    if (owner.isNull()) {
        return true;
    }
    QFile ownerFile(path + QStringLiteral("/.owner"));
    return ownerFile.open(QIODevice::WriteOnly) && ownerFile.write(owner) == owner.size();
}
} // namespace

class PrivateTempFolderTest : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_temporary;
    QStringList m_lines;

    DiagnosticSink sink()
    {
        return [this](const QString& line) { m_lines.append(line); };
    }

private Q_SLOTS:
    void init()
    {
        // A system temporary folder of the test's own, for this process and its children.
        m_temporary = std::make_unique<QTemporaryDir>();
        QVERIFY(m_temporary->isValid());
        qputenv("TMPDIR", QFile::encodeName(m_temporary->path()));
        m_lines.clear();
    }

    void cleanup()
    {
        qunsetenv("TMPDIR");
        m_temporary.reset();
    }

    void theFolderIsPrivateAndHeld()
    {
        const QString folder = PrivateTempFolder::path();
        QCOMPARE(QFileInfo(folder).path(), m_temporary->path());
        QVERIFY(QFileInfo(folder).fileName().startsWith(QStringLiteral("lumo-")));
        QCOMPARE(QFile::permissions(folder) & 0x0077, QFile::Permissions());
        // The folder of a process that still runs, this one's included, is never taken for a stale one.
        PrivateTempFolder::removeStale(sink());
        QVERIFY(QFileInfo::exists(folder));
        QVERIFY(m_lines.isEmpty());
    }

    void onlyTheFoldersOfEndedRunsAreRemoved()
    {
        Run running;
        Run killed;
        const QString runningFolder = running.folder();
        const QString killedFolder = killed.folder();
        QVERIFY(!runningFolder.isEmpty());
        QVERIFY(!killedFolder.isEmpty());
        QVERIFY(QFile(killedFolder + QStringLiteral("/upload.wav")).open(QIODevice::WriteOnly));
        killed.killHard();
        QVERIFY(QFileInfo::exists(killedFolder));

        // What is not known to be an ended run of ours stays: a folder without an owner file (an older
        // version, another program), one whose owner is still setting it up, another user's, and a link.
        const QString temporary = m_temporary->path();
        QVERIFY(makeFolder(temporary + QStringLiteral("/lumo-nolock"), QByteArray()));
        QVERIFY(makeFolder(temporary + QStringLiteral("/lumo-setup"), QByteArray("")));
        QVERIFY(makeFolder(temporary + QStringLiteral("/lumo-others"), QByteArray("4242\n")));
        QVERIFY(::chown(QFile::encodeName(temporary + QStringLiteral("/lumo-others")).constData(), 4242,
                        4242) == 0);
        QVERIFY(makeFolder(temporary + QStringLiteral("/linked"), QByteArray("4243\n")));
        QVERIFY(
            QFile::link(temporary + QStringLiteral("/linked"), temporary + QStringLiteral("/lumo-linked")));

        PrivateTempFolder::removeStale(sink());
        QVERIFY(!QFileInfo::exists(killedFolder));
        QCOMPARE(m_lines,
                 QStringList{QStringLiteral("Removed the temporary folder %1 that an ended run left behind")
                                 .arg(killedFolder)});
        QVERIFY(QFileInfo::exists(runningFolder + QStringLiteral("/.owner")));
        for (const QString& name : {QStringLiteral("lumo-nolock"), QStringLiteral("lumo-setup"),
                                    QStringLiteral("lumo-others"), QStringLiteral("linked")}) {
            QVERIFY2(
                QFileInfo::exists(temporary + QLatin1Char('/') + name + QStringLiteral("/recording.wav")),
                qPrintable(name));
        }
    }
};

int main(int argc, char** argv)
{
    if (argc == 2 && qstrcmp(argv[1], holdArgument) == 0) {
        QCoreApplication app(argc, argv);
        return holdFolder();
    }
    QCoreApplication app(argc, argv);
    PrivateTempFolderTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_PrivateTempFolder.moc"
