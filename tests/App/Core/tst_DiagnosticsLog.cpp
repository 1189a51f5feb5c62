// The diagnostics log in memory and in its file, in a temporary home.
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/LogRedaction.h"

#include "TemporaryHome.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <unistd.h>

namespace {
// What this process writes to standard error while the object lives.
class CapturedStandardError {
public:
    CapturedStandardError()
    {
        QVERIFY(m_file.open());
        std::fflush(stderr);
        m_saved = ::dup(STDERR_FILENO);
        ::dup2(m_file.handle(), STDERR_FILENO);
    }
    ~CapturedStandardError() { restore(); }
    CapturedStandardError(const CapturedStandardError&) = delete;
    CapturedStandardError& operator=(const CapturedStandardError&) = delete;

    // Ends the capture; the lines written, without the QtTest messages that went there too.
    QStringList lines()
    {
        restore();
        QFile file(m_file.fileName());
        QStringList found;
        if (file.open(QIODevice::ReadOnly)) {
            for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
                if (!line.isEmpty() && !line.startsWith(QLatin1String("QWARN")) &&
                    !line.startsWith(QLatin1String("QDEBUG"))) {
                    found.append(line);
                }
            }
        }
        return found;
    }

private:
    void restore()
    {
        if (m_saved >= 0) {
            std::fflush(stderr);
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
            m_saved = -1;
        }
    }

    QTemporaryFile m_file;
    int m_saved = -1;
};

// A line of the file without its time stamp.
QString messageOf(const QString& line)
{
    return line.section(QLatin1Char(' '), 1);
}

QList<QByteArray> fileLines()
{
    QFile file(DiagnosticsLog::debugLogFilePath());
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    QList<QByteArray> lines = file.readAll().split('\n');
    lines.removeLast(); // after the last line feed
    return lines;
}
} // namespace

class DiagnosticsLogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<TemporaryHome>(); }
    void cleanup() { m_home.reset(); }

    void keepsTheNewest120InMemoryAndEveryLineInTheFile()
    {
        AppState state;
        DiagnosticsLog log(state);
        for (int index = 1; index <= 121; ++index) {
            log.log(QStringLiteral("line %1").arg(index));
        }
        QCOMPARE(state.debugLogEntries().size(), 120);
        QCOMPARE(state.debugLogEntries().constFirst().message, QStringLiteral("line 121"));
        QCOMPARE(state.debugLogEntries().constLast().message, QStringLiteral("line 2"));
        const QList<QByteArray> lines = fileLines();
        QCOMPARE(lines.size(), 121);
        static const QRegularExpression form(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z line 1$"));
        QVERIFY2(form.match(QString::fromUtf8(lines.constFirst())).hasMatch(),
                 lines.constFirst().constData());
    }

    // A message keeps its lines, in memory (the window shows them) and in the file, where the lines after the
    // first are indented so that none passes for an entry. Secrets never get through; text after "HTTP " is
    // shortened only in the lines that carry a provider's failure, which their callers shorten.
    void messagesKeepTheirLinesButForgeNoneAndLeakNoSecrets_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::addColumn<QStringList>("inTheFile");
        QTest::newRow("line feed") << "one\n2026-01-01T00:00:00.000Z forged"
                                   << "one\n2026-01-01T00:00:00.000Z forged"
                                   << QStringList{"one", "  2026-01-01T00:00:00.000Z forged"};
        QTest::newRow("every kind of line break")
            << QStringLiteral("a\r\nb\rc\u2028d\u0085e") << "a\nb\nc\nd\ne"
            << QStringList{"a", "  b", "  c", "  d", "  e"};
        QTest::newRow("registered key")
            << "key is my-secret-value-42 here"
            << "key is <redacted key> here" << QStringList{"key is <redacted key> here"};
        QTest::newRow("key-shaped token")
            << "using sk-abcdefghijklmnopqrstuvwx now"
            << "using <redacted key> now" << QStringList{"using <redacted key> now"};
        QTest::newRow("bearer") << "Authorization: Bearer abc.def"
                                << "Authorization: Bearer <redacted>"
                                << QStringList{"Authorization: Bearer <redacted>"};
        QTest::newRow("URL query") << "GET https://api.example.com/v1/x?key=abc&b=2 failed"
                                   << "GET https://api.example.com/v1/x?<query redacted> failed"
                                   << QStringList{"GET https://api.example.com/v1/x?<query redacted> failed"};
        QTest::newRow("a key on a later line")
            << "first\nkey sk-abcdefghijklmnopqrstuvwx"
            << "first\nkey <redacted key>" << QStringList{"first", "  key <redacted key>"};
        QTest::newRow("HTTP in a line that is no provider's failure")
            << "The feed answered HTTP 503; next check: in 6 hours"
            << "The feed answered HTTP 503; next check: in 6 hours"
            << QStringList{"The feed answered HTTP 503; next check: in 6 hours"};
    }

    void messagesKeepTheirLinesButForgeNoneAndLeakNoSecrets()
    {
        QFETCH(QString, message);
        QFETCH(QString, logged);
        QFETCH(QStringList, inTheFile);
        AppState state;
        DiagnosticsLog log(state);
        log.addSecret(QStringLiteral("my-secret-value-42"));
        log.log(message);
        QCOMPARE(state.debugLogEntries().constFirst().message, logged);
        const QList<QByteArray> lines = fileLines();
        QCOMPARE(lines.size(), inTheFile.size());
        static const QRegularExpression entry(
            QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z "));
        for (qsizetype index = 0; index < lines.size(); ++index) {
            QString line = QString::fromUtf8(lines.at(index));
            QCOMPARE(entry.match(line).hasMatch(), index == 0);
            if (index == 0) {
                line.remove(entry);
            }
            QCOMPARE(line, inTheFile.at(index));
        }
        // A copy of the log is in the file's form.
        QCOMPARE(log.copiedText().section(QLatin1Char(' '), 1), inTheFile.join(QLatin1Char('\n')));
    }

    // The lines that carry a provider's failure go without its body.
    void aProviderFailureIsShortened_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shortened");
        QTest::newRow("response body") << "Groq Whisper HTTP 401: {\"error\":\"bad\"}"
                                       << "Groq Whisper HTTP 401: <15 bytes redacted>";
        QTest::newRow("shortened body with a note after it")
            << "Groq Whisper HTTP 500: <42 bytes redacted>. Captured audio kept at /tmp/a.wav"
            << "Groq Whisper HTTP 500: <42 bytes redacted>. Captured audio kept at /tmp/a.wav";
        QTest::newRow("no HTTP") << "The network connection was lost."
                                 << "The network connection was lost.";
    }

    void aProviderFailureIsShortened()
    {
        QFETCH(QString, text);
        QTEST(LogRedaction::redactResponseBody(text), "shortened");
    }

    void copyAndClear()
    {
        AppState state;
        DiagnosticsLog log(state);
        log.copyDebugLog();
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
        QCOMPARE(state.debugLogEntries().size(), 1);
        QCOMPARE(state.debugLogEntries().constFirst().message,
                 QStringLiteral("Debug log copied to clipboard"));

        log.log(QStringLiteral("second"));
        log.copyDebugLog();
        const QStringList copied = QGuiApplication::clipboard()->text().split(QLatin1Char('\n'));
        QCOMPARE(copied.size(), 2);
        QVERIFY(copied.at(0).endsWith(QStringLiteral("Z Debug log copied to clipboard")));
        QVERIFY(copied.at(1).endsWith(QStringLiteral("Z second")));

        log.clearDebugLog();
        QCOMPARE(state.debugLogEntries().size(), 1);
        QCOMPARE(state.debugLogEntries().constFirst().message, QStringLiteral("Debug log cleared"));
        QCOMPARE(fileLines().size(), 1);
        QVERIFY(fileLines().constFirst().endsWith(" Debug log cleared"));
    }

    // A data folder that cannot be written is said once, also on standard error (a desktop session's journal
    // keeps it), and the log goes on where it can be read later; with no file at all, on standard error.
    void aFolderThatCannotBeWrittenIsSaidAndTheLogGoesOn_data()
    {
        QTest::addColumn<bool>("cacheWritable");
        QTest::newRow("cache folder writable") << true;
        QTest::newRow("cache folder blocked too") << false;
    }

    void aFolderThatCannotBeWrittenIsSaidAndTheLogGoesOn()
    {
        QFETCH(bool, cacheWritable);
        // A file where the folder should be: nothing can be created below it.
        m_home->writeFile(QStringLiteral(".local/share/lumo"), "not a folder");
        if (!cacheWritable) {
            m_home->writeFile(QStringLiteral(".cache/lumo"), "not a folder");
        }
        AppState state;
        DiagnosticsLog log(state);
        CapturedStandardError standardError;
        log.log(QStringLiteral("first"));
        log.log(QStringLiteral("second"));
        log.log(QStringLiteral("third"));
        const QStringList errorLines = standardError.lines();

        QStringList messages;
        for (const AppDebugLogEntry& entry : state.debugLogEntries()) {
            messages.prepend(entry.message);
        }
        const QString dataFile = DiagnosticsLog::debugLogFilePath();
        const QString reason = qt_error_string(ENOTDIR);
        QVERIFY(fileLines().isEmpty());
        if (cacheWritable) {
            const QString cacheFile = m_home->path() + QStringLiteral("/.cache/lumo/debug.log");
            QCOMPARE(log.filePath(), cacheFile);
            const QString said =
                QStringLiteral("The diagnostics log cannot be written to %1 (%2); it is written to "
                               "%3 instead")
                    .arg(dataFile, reason, cacheFile);
            QCOMPARE(messages, (QStringList{QStringLiteral("first"), said, QStringLiteral("second"),
                                            QStringLiteral("third")}));
            QFile file(cacheFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().split('\n');
            QCOMPARE(lines.size(), 5);
            QVERIFY(lines.at(1).endsWith(" " + said.toUtf8()));
            QCOMPARE(file.permissions() & 0x0077, QFile::Permissions());
            QCOMPARE(state.lastError(),
                     QStringLiteral("Lumo cannot write to its data folder %1 (%2). The diagnostics "
                                    "log is written to %3 instead.")
                         .arg(QFileInfo(dataFile).path(), reason, cacheFile));
            QCOMPARE(errorLines, QStringList{QStringLiteral("lumo: ") + said});
            return;
        }
        const QString said =
            QStringLiteral("The diagnostics log cannot be written to %1 (%2); its lines go to the "
                           "Diagnostics window and to standard error only")
                .arg(dataFile, reason);
        QCOMPARE(messages, (QStringList{QStringLiteral("first"), said, QStringLiteral("second"),
                                        QStringLiteral("third")}));
        QCOMPARE(state.lastError(),
                 QStringLiteral("Lumo cannot write to its data folder %1 (%2). The diagnostics "
                                "log is kept in the Diagnostics window only.")
                     .arg(QFileInfo(dataFile).path(), reason));
        QCOMPARE(errorLines.value(0), QStringLiteral("lumo: ") + said);
        QStringList linesOnStandardError;
        for (const QString& line : errorLines.mid(1)) {
            linesOnStandardError.append(messageOf(line));
        }
        QCOMPARE(linesOnStandardError, messages);
    }

    // The cache folder that took the log over stops taking it: said once, and the lines go on on standard
    // error.
    void aFallbackThatFailsLaterIsSaidAndTheLogGoesOn()
    {
        m_home->writeFile(QStringLiteral(".local/share/lumo"), "not a folder");
        AppState state;
        DiagnosticsLog log(state);
        log.log(QStringLiteral("first"));
        const QString cacheFile = log.filePath();
        QVERIFY(QDir(QFileInfo(cacheFile).path()).removeRecursively());
        m_home->writeFile(QStringLiteral(".cache/lumo"), "not a folder");

        CapturedStandardError standardError;
        log.log(QStringLiteral("second"));
        log.log(QStringLiteral("third"));
        const QStringList errorLines = standardError.lines();
        const QString reason = qt_error_string(ENOTDIR);
        const QString said =
            QStringLiteral("The diagnostics log cannot be written to %1 (%2); its lines go to "
                           "the Diagnostics window and to standard error only")
                .arg(cacheFile, reason);
        QCOMPARE(errorLines.size(), 4);
        QCOMPARE(errorLines.at(0), QStringLiteral("lumo: ") + said);
        QCOMPARE(messageOf(errorLines.at(1)), QStringLiteral("second"));
        QCOMPARE(messageOf(errorLines.at(2)), said);
        QCOMPARE(messageOf(errorLines.at(3)), QStringLiteral("third"));
        QCOMPARE(state.debugLogEntries().constFirst().message, QStringLiteral("third"));
        QCOMPARE(state.lastError(),
                 QStringLiteral("Lumo cannot write its diagnostics log to %1 (%2). The log is "
                                "kept in the Diagnostics window only.")
                     .arg(cacheFile, reason));
    }

    // The file never grows past a few megabytes: a full one becomes "debug.log.1" and a new one begins.
    void theFileIsRotatedAtItsLimit()
    {
        AppState state;
        DiagnosticsLog log(state);
        log.log(QStringLiteral("first"));
        const QString path = DiagnosticsLog::debugLogFilePath();
        {
            QFile file(path);
            QVERIFY(file.open(QIODevice::Append));
            QVERIFY(file.resize(DiagnosticsLog::rotationSize));
        }
        log.log(QStringLiteral("after the limit"));
        QCOMPARE(fileLines().size(), 1);
        QVERIFY(fileLines().constFirst().endsWith(" after the limit"));
        QCOMPARE(QFileInfo(path + QStringLiteral(".1")).size(), DiagnosticsLog::rotationSize);
        QCOMPARE(QFile::permissions(path) & 0x0077, QFile::Permissions());

        log.clearDebugLog();
        QVERIFY(!QFileInfo::exists(path + QStringLiteral(".1")));
        QCOMPARE(fileLines().size(), 1);
    }
};

QTEST_MAIN(DiagnosticsLogTest)
#include "tst_DiagnosticsLog.moc"
