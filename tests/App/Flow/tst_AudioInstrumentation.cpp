#include "Flow/AudioInstrumentation.h"

#include "AsyncTest.h"
#include "FinishedStream.h"

#include <QRegularExpression>
#include <QTest>

namespace {
// The lines without the stream's random label.
QStringList unlabelled(const QStringList& lines)
{
    QStringList result;
    static const QRegularExpression label(QStringLiteral("^Audio stream [0-9A-F]{8} "));
    for (const QString& line : lines) {
        QString copy = line;
        result.append(copy.replace(label, QStringLiteral("Audio stream * ")));
    }
    return result;
}
} // namespace

class AudioInstrumentationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void stats_data()
    {
        QTest::addColumn<QByteArray>("chunk");
        QTest::addColumn<qint64>("peak");
        QTest::addColumn<qint64>("nonZeroBytes");
        QTest::newRow("empty") << QByteArray() << qint64(0) << qint64(0);
        QTest::newRow("odd byte ignored for the peak")
            << QByteArray("\x01\x80\x00", 3) << qint64(32767) << qint64(2);
        QTest::newRow("lowest sample") << QByteArray("\x00\x80", 2) << qint64(32768) << qint64(1);
        QTest::newRow("silence") << QByteArray(8, '\0') << qint64(0) << qint64(0);
        QTest::newRow("small positive and negative")
            << QByteArray("\x10\x00\xf0\xff", 4) << qint64(16) << qint64(3);
    }

    void stats()
    {
        QFETCH(QByteArray, chunk);
        QFETCH(qint64, peak);
        QFETCH(qint64, nonZeroBytes);
        const AudioInstrumentation::Pcm16Stats stats = AudioInstrumentation::pcm16Stats(chunk);
        QCOMPARE(stats.peak, peak);
        QCOMPARE(stats.nonZeroBytes, nonZeroBytes);
    }

    void aLongStreamLogsAFewLines()
    {
        QList<QByteArray> chunks(44, QByteArray(1000, '\0'));
        chunks.append(QByteArray("\x00\x40", 2) + QByteArray(998, '\0'));
        QStringList lines;
        const SpeechToTextAudio instrumented =
            AudioInstrumentation::instrument(SpeechToTextAudio::pcm16Stream(finishedStream(chunks), 16000),
                                             [&lines](const QString& line) { lines.append(line); });
        QCOMPARE(*awaitOutcome(instrumented.asPcm16Stream()->stream->readAll()).value, chunks.join());
        QCOMPARE(instrumented.asPcm16Stream()->sampleRate, 16000);
        QTRY_COMPARE(lines.size(), 5);
        QCOMPARE(
            unlabelled(lines),
            (QStringList{
                "Audio stream * opened. sampleRate=16000",
                "Audio stream * chunk=1, totalBytes=1000, chunkBytes=1000, peak=0, nonZeroBytes=0",
                "Audio stream * chunk=20, totalBytes=20000, chunkBytes=1000, peak=0, nonZeroBytes=0",
                "Audio stream * chunk=40, totalBytes=40000, chunkBytes=1000, peak=0, nonZeroBytes=0",
                "Audio stream * finished. chunks=45, bytes=45000, duration=1.41s, peak=16384, nonZeroBytes=1",
            }));
    }

    void durationOfOneSecond()
    {
        QStringList lines;
        const SpeechToTextAudio instrumented = AudioInstrumentation::instrument(
            SpeechToTextAudio::pcm16Stream(finishedStream({QByteArray(32000, '\0')}), 16000),
            [&lines](const QString& line) { lines.append(line); });
        QTRY_VERIFY(!lines.isEmpty() && lines.constLast().contains(QStringLiteral(" finished.")));
        QVERIFY2(lines.constLast().contains(QStringLiteral("duration=1.00s")), qPrintable(lines.constLast()));
    }

    void aFileIsPassedThroughSilently()
    {
        QStringList lines;
        const QUrl url = QUrl::fromLocalFile(QStringLiteral("/tmp/dictation.wav"));
        const SpeechToTextAudio instrumented = AudioInstrumentation::instrument(
            SpeechToTextAudio::file(url), [&lines](const QString& line) { lines.append(line); });
        QCOMPARE(instrumented.asFile()->url, url);
        QTest::qWait(0);
        QVERIFY(lines.isEmpty());
    }
};

QTEST_GUILESS_MAIN(AudioInstrumentationTest)
#include "tst_AudioInstrumentation.moc"
