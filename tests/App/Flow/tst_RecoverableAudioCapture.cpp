#include "Flow/RecoverableAudioCapture.h"

#include "AsyncTest.h"
#include "FinishedStream.h"
#include "FullFilesystem.h"
#include "TestMicrophone.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QtEndian>

namespace {
const QDateTime moment = QDateTime(QDate(2026, 12, 13), QTime(18, 12, 22, 500), Qt::UTC);

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QFile::Permissions otherThanOwner(const QString& path)
{
    return QFileInfo(path).permissions() & ~(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                             QFile::ReadUser | QFile::WriteUser | QFile::ExeUser);
}

// Reads the stream the engine gets to its end, as an engine would.
QByteArray drain(const SpeechToTextAudio& audio)
{
    return *awaitOutcome(audio.asPcm16Stream()->stream->readAll()).value;
}
} // namespace

class RecoverableAudioCaptureTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_root;
    QStringList m_lines;

    QString folder() const { return m_root.filePath(QStringLiteral("lumo/recovered-audio")); }
    DiagnosticSink sink()
    {
        return [this](const QString& line) { m_lines.append(line); };
    }
    RecoverableAudioCapture streamCapture(const QList<QByteArray>& chunks, qint64 sampleRate = 16000)
    {
        return RecoverableAudioCapture(SpeechToTextAudio::pcm16Stream(finishedStream(chunks), sampleRate),
                                       sink(), folder(), moment);
    }

private Q_SLOTS:
    void init()
    {
        m_lines.clear();
        QDir(folder()).removeRecursively();
    }

    void stampHasNoColons()
    {
        QCOMPARE(RecoverableAudioCapture::stamp(moment), QStringLiteral("2026-12-13T18-12-22Z"));
    }

    void failedStreamIsKeptByteForByte()
    {
        const QList<QByteArray> chunks{TestMicrophone::sine(1600), TestMicrophone::sine(800, 0.2),
                                       QByteArray("\x01\x80", 2)};
        RecoverableAudioCapture capture = streamCapture(chunks, 24000);
        // The engine sees exactly what was recorded.
        QCOMPARE(drain(capture.audio()), chunks.join());

        const auto path = awaitOutcome(capture.finalizeForRecovery()).value.value();
        QVERIFY(path.has_value());
        QCOMPARE(*path, folder() + QStringLiteral("/dictation-2026-12-13T18-12-22Z.wav"));
        const QByteArray wav = readFile(*path);
        QCOMPARE(wav.size(), 44 + chunks.join().size());
        QCOMPARE(wav.left(4), QByteArray("RIFF"));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 4), quint32(36 + chunks.join().size()));
        QCOMPARE(wav.mid(8, 8), QByteArray("WAVEfmt "));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 22), quint16(1));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 24), quint32(24000));
        QCOMPARE(qFromLittleEndian<quint32>(wav.constData() + 28), quint32(48000));
        QCOMPARE(qFromLittleEndian<quint16>(wav.constData() + 34), quint16(16));
        QCOMPARE(wav.mid(36, 4), QByteArray("data"));
        QCOMPARE(wav.mid(44), chunks.join());
        QCOMPARE(otherThanOwner(*path), QFile::Permissions());
        QCOMPARE(otherThanOwner(folder()), QFile::Permissions());
        QVERIFY(m_lines.isEmpty());

        // A second call answers the first call's file and writes nothing new.
        QCOMPARE(awaitOutcome(capture.finalizeForRecovery()).value.value(), path);
        QCOMPARE(QDir(folder()).entryList(QDir::Files).size(), 1);
    }

    void theCopyRunsWithoutAReader()
    {
        RecoverableAudioCapture capture = streamCapture({QByteArray(640, 'a')});
        const auto path = awaitOutcome(capture.finalizeForRecovery()).value.value();
        QVERIFY(path.has_value());
        QCOMPARE(readFile(*path).mid(44), QByteArray(640, 'a'));
    }

    void failuresInTheSameSecondNeverOverwriteEachOther()
    {
        RecoverableAudioCapture first = streamCapture({QByteArray(64, '1')});
        RecoverableAudioCapture second = streamCapture({QByteArray(64, '2')});
        RecoverableAudioCapture third = streamCapture({QByteArray(64, '3')});
        const auto firstPath = *awaitOutcome(first.finalizeForRecovery()).value.value();
        const auto secondPath = *awaitOutcome(second.finalizeForRecovery()).value.value();
        const auto thirdPath = *awaitOutcome(third.finalizeForRecovery()).value.value();
        QCOMPARE(QFileInfo(firstPath).fileName(), QStringLiteral("dictation-2026-12-13T18-12-22Z.wav"));
        QCOMPARE(QFileInfo(secondPath).fileName(), QStringLiteral("dictation-2026-12-13T18-12-22Z-2.wav"));
        QCOMPARE(QFileInfo(thirdPath).fileName(), QStringLiteral("dictation-2026-12-13T18-12-22Z-3.wav"));
        QCOMPARE(readFile(firstPath).mid(44), QByteArray(64, '1'));
        QCOMPARE(readFile(secondPath).mid(44), QByteArray(64, '2'));
        QCOMPARE(readFile(thirdPath).mid(44), QByteArray(64, '3'));
    }

    void nothingIsWritten_data()
    {
        QTest::addColumn<bool>("discard");
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::newRow("after discard") << true << QList<QByteArray>{QByteArray(320, 'x')};
        QTest::newRow("stream without chunks") << false << QList<QByteArray>{};
    }

    void nothingIsWritten()
    {
        QFETCH(bool, discard);
        QFETCH(QList<QByteArray>, chunks);
        RecoverableAudioCapture capture = streamCapture(chunks);
        if (discard) {
            capture.discard();
        }
        QCOMPARE(awaitOutcome(capture.finalizeForRecovery()).value.value(), std::nullopt);
        QVERIFY(!QFileInfo::exists(folder()));
        QVERIFY(m_lines.isEmpty());
    }

    void fileInputIsCopiedUnderItsExtension_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("recovered");
        QTest::newRow("m4a") << "memo.m4a"
                             << "dictation-2026-12-13T18-12-22Z.m4a";
        QTest::newRow("no extension") << "memo"
                                      << "dictation-2026-12-13T18-12-22Z.audio";
    }

    void fileInputIsCopiedUnderItsExtension()
    {
        QFETCH(QString, input);
        QFETCH(QString, recovered);
        const QString source = m_root.filePath(input);
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("not really audio");
        file.close();
        const QUrl url = QUrl::fromLocalFile(source);
        RecoverableAudioCapture capture(SpeechToTextAudio::file(url), sink(), folder(), moment);
        QCOMPARE(capture.audio().asFile()->url, url);
        const auto path = awaitOutcome(capture.finalizeForRecovery()).value.value();
        QCOMPARE(path, folder() + QLatin1Char('/') + recovered);
        QCOMPARE(readFile(*path), QByteArray("not really audio"));
        QCOMPARE(otherThanOwner(*path), QFile::Permissions());
    }

    void anUnwritableFolderIsReported()
    {
        const QString blocker = m_root.filePath(QStringLiteral("blocker"));
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        RecoverableAudioCapture capture(
            SpeechToTextAudio::pcm16Stream(finishedStream({QByteArray(2, 'x')}), 16000), sink(),
            blocker + QStringLiteral("/recovered-audio"), moment);
        QCOMPARE(awaitOutcome(capture.finalizeForRecovery()).value.value(), std::nullopt);
        QCOMPARE(m_lines.size(), 1);
        QVERIFY2(m_lines.constFirst().startsWith(QStringLiteral("Could not create recovery directory: ")),
                 qPrintable(m_lines.constFirst()));
        // The failed first call is the answer of every later one.
        QCOMPARE(awaitOutcome(capture.finalizeForRecovery()).value.value(), std::nullopt);
        QCOMPARE(m_lines.size(), 1);
    }

    // On a full disk nothing is left behind that looks like a kept recording, and nothing is claimed.
    void aFullDiskKeepsNothingAndSaysSo_data()
    {
        QTest::addColumn<qsizetype>("streamBytes");
        QTest::newRow("short recording") << qsizetype(3200);
        QTest::newRow("long recording") << qsizetype(320000);
        QTest::newRow("file") << qsizetype(0);
    }

    void aFullDiskKeepsNothingAndSaysSo()
    {
        QFETCH(qsizetype, streamBytes);
        FullFilesystem disk;
        QVERIFY2(disk.isMounted(), qPrintable(disk.problem()));
        const QString recovery = disk.path() + QStringLiteral("/recovered-audio");
        QVERIFY(QDir().mkpath(recovery));
        QVERIFY2(disk.fill(), qPrintable(disk.problem()));

        std::optional<RecoverableAudioCapture> capture;
        if (streamBytes > 0) {
            capture.emplace(SpeechToTextAudio::pcm16Stream(
                                finishedStream({TestMicrophone::sine(int(streamBytes / 2))}), 16000),
                            sink(), recovery, moment);
        } else {
            const QString source = m_root.filePath(QStringLiteral("memo.m4a"));
            QFile file(source);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(QByteArray(2000, 'a'));
            file.close();
            capture.emplace(SpeechToTextAudio::file(QUrl::fromLocalFile(source)), sink(), recovery, moment);
        }
        QCOMPARE(awaitOutcome(capture->finalizeForRecovery()).value.value(), std::nullopt);
        QCOMPARE(QDir(recovery).entryList(QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(m_lines.size(), 1);
        QVERIFY2(m_lines.constFirst().contains(qt_error_string(ENOSPC)), qPrintable(m_lines.constFirst()));
    }
};

QTEST_GUILESS_MAIN(RecoverableAudioCaptureTest)
#include "tst_RecoverableAudioCapture.moc"
