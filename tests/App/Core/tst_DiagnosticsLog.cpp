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
#include <QTest>

namespace {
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

    void messagesCannotForgeLinesOrLeakSecrets_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("logged");
        QTest::newRow("line feed") << "one\n2026-01-01T00:00:00.000Z forged"
                                   << "one\\n2026-01-01T00:00:00.000Z forged";
        QTest::newRow("carriage return") << "a\r\nb"
                                         << "a\\r\\nb";
        QTest::newRow("registered key") << "key is my-secret-value-42 here"
                                        << "key is <redacted key> here";
        QTest::newRow("key-shaped token") << "using sk-abcdefghijklmnopqrstuvwx now"
                                          << "using <redacted key> now";
        QTest::newRow("bearer") << "Authorization: Bearer abc.def"
                                << "Authorization: Bearer <redacted>";
        QTest::newRow("URL query") << "GET https://api.example.com/v1/x?key=abc&b=2 failed"
                                   << "GET https://api.example.com/v1/x?<query redacted> failed";
        QTest::newRow("response body") << "Groq Whisper HTTP 401: {\"error\":\"bad\"}"
                                       << "Groq Whisper HTTP 401: <15 bytes redacted>";
        QTest::newRow("shortened body with a note after it")
            << "Groq Whisper HTTP 500: <42 bytes redacted>. Captured audio kept at /tmp/a.wav"
            << "Groq Whisper HTTP 500: <42 bytes redacted>. Captured audio kept at /tmp/a.wav";
    }

    void messagesCannotForgeLinesOrLeakSecrets()
    {
        QFETCH(QString, message);
        QFETCH(QString, logged);
        AppState state;
        DiagnosticsLog log(state);
        log.addSecret(QStringLiteral("my-secret-value-42"));
        log.log(message);
        QCOMPARE(state.debugLogEntries().constFirst().message, logged);
        const QList<QByteArray> lines = fileLines();
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.constFirst().endsWith(" " + logged.toUtf8()));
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

    // A data folder that cannot be written is said once, and the log goes on where it can be read later.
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
        log.log(QStringLiteral("first"));
        log.log(QStringLiteral("second"));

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
            QCOMPARE(messages, (QStringList{QStringLiteral("first"), said, QStringLiteral("second")}));
            QFile file(cacheFile);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().split('\n');
            QCOMPARE(lines.size(), 4);
            QVERIFY(lines.at(1).endsWith(" " + said.toUtf8()));
            QCOMPARE(file.permissions() & 0x0077, QFile::Permissions());
            QCOMPARE(state.lastError(),
                     QStringLiteral("Lumo cannot write to its data folder %1 (%2). The diagnostics "
                                    "log is written to %3 instead.")
                         .arg(QFileInfo(dataFile).path(), reason, cacheFile));
            return;
        }
        const QString said =
            QStringLiteral("The diagnostics log cannot be written to %1 (%2); its lines are kept in "
                           "the Diagnostics window only")
                .arg(dataFile, reason);
        QCOMPARE(messages, (QStringList{QStringLiteral("first"), said, QStringLiteral("second")}));
        QCOMPARE(state.lastError(),
                 QStringLiteral("Lumo cannot write to its data folder %1 (%2). The diagnostics "
                                "log is kept in the Diagnostics window only.")
                     .arg(QFileInfo(dataFile).path(), reason));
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
