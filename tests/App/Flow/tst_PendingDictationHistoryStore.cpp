#include "Flow/PendingDictationHistoryStore.h"

#include <QTest>

namespace {
PendingDictationHistoryEntry entry(qint64 generation)
{
    PendingDictationHistoryEntry entry;
    entry.rawResult.text = QStringLiteral("dictation %1").arg(generation);
    entry.generation = generation;
    return entry;
}

QList<qint64> generations(PendingDictationHistoryStore& store, const QList<qint64>& takes)
{
    QList<qint64> taken;
    for (const qint64 generation : takes) {
        if (const auto found = store.take(generation)) {
            taken.append(found->generation);
        }
    }
    return taken;
}
} // namespace

class PendingDictationHistoryStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void takeByGeneration_data()
    {
        QTest::addColumn<QList<qint64>>("queued");
        QTest::addColumn<QList<qint64>>("takes");
        QTest::addColumn<QList<qint64>>("taken");
        QTest::addColumn<qsizetype>("left");
        // Overlapping dictations park their entries in the order their texts are ready, and save them in
        // the order they were spoken, or the other way round: none is lost on the way.
        QTest::newRow("the newer of two keeps the older")
            << QList<qint64>{5, 6} << QList<qint64>{6} << QList<qint64>{6} << qsizetype(1);
        QTest::newRow("the older of two keeps the newer")
            << QList<qint64>{5, 6} << QList<qint64>{5} << QList<qint64>{5} << qsizetype(1);
        QTest::newRow("both in order")
            << QList<qint64>{5, 6} << QList<qint64>{5, 6} << QList<qint64>{5, 6} << qsizetype(0);
        QTest::newRow("both, the newer first")
            << QList<qint64>{5, 6} << QList<qint64>{6, 5} << QList<qint64>{6, 5} << qsizetype(0);
        QTest::newRow("no entry leaves the others")
            << QList<qint64>{5, 6} << QList<qint64>{7} << QList<qint64>{} << qsizetype(2);
        QTest::newRow("empty queue") << QList<qint64>{} << QList<qint64>{1} << QList<qint64>{}
                                     << qsizetype(0);
    }

    void takeByGeneration()
    {
        QFETCH(QList<qint64>, queued);
        QFETCH(QList<qint64>, takes);
        QFETCH(QList<qint64>, taken);
        QFETCH(qsizetype, left);
        PendingDictationHistoryStore store;
        for (const qint64 generation : queued) {
            store.replace(entry(generation));
        }
        QCOMPARE(generations(store, takes), taken);
        QCOMPARE(store.size(), left);
    }

    void theSeventeenthDropsTheOldest()
    {
        PendingDictationHistoryStore store;
        for (qint64 generation = 1; generation <= 17; ++generation) {
            store.replace(entry(generation));
        }
        QCOMPARE(store.size(), PendingDictationHistoryStore::capacity);
        QVERIFY(!store.take(1));
        QCOMPARE(store.take(2)->rawResult.text, QStringLiteral("dictation 2"));
        QCOMPARE(store.size(), PendingDictationHistoryStore::capacity - 1);
    }
};

QTEST_GUILESS_MAIN(PendingDictationHistoryStoreTest)
#include "tst_PendingDictationHistoryStore.moc"
