#include "AsyncTest.h"
#include "Backends/Realtime/PcmChunking.h"

#include <QTest>

class PcmChunkingTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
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
