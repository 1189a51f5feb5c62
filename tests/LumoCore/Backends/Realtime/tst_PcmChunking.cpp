#include "AsyncTest.h"
#include "Backends/Realtime/PcmChunking.h"

#include <QTest>
#include <QtEndian>

namespace {
QByteArray samples(const QList<int>& values)
{
    QByteArray bytes(values.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < values.size(); ++i) {
        qToLittleEndian<qint16>(qint16(values[i]), bytes.data() + 2 * i);
    }
    return bytes;
}

QList<int> values(const QByteArray& bytes)
{
    QList<int> out;
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        out.append(qFromLittleEndian<qint16>(bytes.constData() + i));
    }
    return out;
}
} // namespace

class PcmChunkingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resamples16To24kHz_data()
    {
        QTest::addColumn<QList<int>>("input");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("ramp") << QList<int>{10, 20, 30, 40} << QList<int>{10, 17, 23, 30, 37, 40};
        QTest::newRow("swing") << QList<int>{0, 3000, -3000} << QList<int>{0, 2000, 1000, -3000, -3000};
        QTest::newRow("one sample") << QList<int>{1} << QList<int>{1, 1};
        QTest::newRow("empty") << QList<int>{} << QList<int>{};
    }

    void resamples16To24kHz()
    {
        QFETCH(QList<int>, input);
        QFETCH(QList<int>, expected);
        QCOMPARE(values(PcmChunking::resamplePCM16(samples(input), 16000, 24000)), expected);
    }

    void oddTrailingByteAndEqualRates()
    {
        QCOMPARE(PcmChunking::resamplePCM16(QByteArray(1, '\0'), 16000, 24000), QByteArray());
        QCOMPARE(values(PcmChunking::resamplePCM16(samples({5, 6}) + 'x', 16000, 24000)),
                 (QList<int>{5, 6, 6}));
        QCOMPARE(PcmChunking::resamplePCM16("abc", 16000, 16000), QByteArray("abc"));
        QCOMPARE(PcmChunking::resamplePCM16(QByteArray(12800, '\0'), 16000, 24000).size(), 19200);
    }

    void chunkSizes_data()
    {
        QTest::addColumn<qint64>("milliseconds");
        QTest::addColumn<qsizetype>("bytes");
        QTest::newRow("200 ms") << qint64(200) << qsizetype(6400);
        QTest::newRow("5 ms") << qint64(5) << qsizetype(320);
        QTest::newRow("zero") << qint64(0) << qsizetype(320);
        QTest::newRow("negative") << qint64(-1) << qsizetype(320);
        QTest::newRow("11 ms") << qint64(11) << qsizetype(352);
    }

    void chunkSizes()
    {
        QFETCH(qint64, milliseconds);
        QFETCH(qsizetype, bytes);
        QCOMPARE(PcmChunking::chunkSize(milliseconds), bytes);
    }

    void chunkedStreamSlicesInOrder()
    {
        QByteArray pcm(32000 + 100, Qt::Uninitialized);
        for (qsizetype i = 0; i < pcm.size(); ++i) {
            pcm[i] = char(i % 251);
        }
        auto stream = PcmChunking::chunkedStream(pcm, 200);
        QList<qsizetype> sizes;
        QByteArray joined;
        for (;;) {
            auto chunk = awaitOutcome(stream->next());
            QVERIFY(chunk.succeeded());
            if (!*chunk.value) {
                break;
            }
            sizes.append((*chunk.value)->size());
            joined.append(**chunk.value);
        }
        QCOMPARE(sizes, (QList<qsizetype>{6400, 6400, 6400, 6400, 6400, 100}));
        QCOMPARE(joined, pcm);
        QVERIFY(!*awaitOutcome(PcmChunking::chunkedStream({}, 200)->next()).value);
    }
};

QTEST_GUILESS_MAIN(PcmChunkingTest)
#include "tst_PcmChunking.moc"
