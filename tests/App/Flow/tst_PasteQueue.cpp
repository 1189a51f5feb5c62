// The rule that says when a dictation's text may be pasted, on its own: a text waits for every reason that
// stands in its way, goes once the last one is lifted, whatever the order they are lifted in, and says once
// what it waits for. The last paste's target is the real clipboard paster's, whose target fetches its text
// when the test says so.
#include "Flow/PasteQueue.h"

#include "TestDesktop.h"
#include "TestWait.h"

#include "Foundation/Detached.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMap>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// The dictation whose text the test follows, let go after those named "first" and "second".
constexpr quint64 text = 3;

const QString earlierLine =
    QStringLiteral("Text ready; it waits until the dictation spoken before it has pasted");
const QString recordingLine = QStringLiteral("Text ready; it waits until the recording in progress ends");
const QString keyLine = QStringLiteral("Text ready; it waits until the dictation key is up");
const QString targetLine =
    QStringLiteral("Text ready; it waits until the application pasted into last has taken its text");

// Every event the queue and the paster posted has been handled.
void settleEvents()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
    }
}
} // namespace

class PasteQueueTest : public QObject {
    Q_OBJECT

    RecordingPasteKeys* m_keys = nullptr;
    std::unique_ptr<ClipboardPaster> m_paster;
    std::unique_ptr<PasteQueue> m_queue;
    QStringList m_lines;

    // Puts one reason in the way; the function it answers lifts it.
    std::function<void()> hold(const QString& reason)
    {
        if (reason == QLatin1String("first") || reason == QLatin1String("second")) {
            const quint64 serial = reason == QLatin1String("first") ? 1 : 2;
            m_queue->join(serial);
            return [this, serial] { m_queue->settle(serial); };
        }
        if (reason == QLatin1String("recording")) {
            m_queue->setRecording(true);
            return [this] { m_queue->setRecording(false); };
        }
        if (reason == QLatin1String("key")) {
            m_queue->setKeyHeld(true);
            return [this] { m_queue->setKeyHeld(false); };
        }
        // A paste (a reinsert from the history) whose target has not fetched its text yet.
        startDetached(
            [](ClipboardPaster* paster) -> QCoro::Task<void> {
                co_await paster->pasteAtCursor(QStringLiteral("reinserted"));
            }(m_paster.get()),
            QStringLiteral("earlier paste"));
        return [this] { Q_EMIT m_keys->targetTookClipboard(); };
    }

private Q_SLOTS:
    void init()
    {
        m_keys = new RecordingPasteKeys;
        m_keys->targetTakes = false;
        m_paster = std::make_unique<ClipboardPaster>(QGuiApplication::clipboard(), m_keys);
        m_keys->setParent(m_paster.get());
        m_lines.clear();
        m_queue =
            std::make_unique<PasteQueue>(*m_paster, [this](const QString& line) { m_lines.append(line); });
    }

    void cleanup()
    {
        m_queue.reset();
        m_paster.reset();
        QVERIFY(drainDetachedTasks(std::chrono::milliseconds(TestWait::limitMs())));
    }

    void aTextGoesOnceNothingStandsInItsWay_data()
    {
        QTest::addColumn<QStringList>("reasons");
        QTest::addColumn<bool>("joined");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("nothing in the way") << QStringList() << true << QStringList();
        QTest::newRow("a text spoken before it")
            << QStringList{QStringLiteral("first")} << true << QStringList{earlierLine};
        QTest::newRow("a text spoken before it, settled out of turn")
            << QStringList{QStringLiteral("second"), QStringLiteral("first")} << true
            << QStringList{earlierLine};
        QTest::newRow("a recording") << QStringList{QStringLiteral("recording")} << true
                                     << QStringList{recordingLine};
        QTest::newRow("the key held after a refused press")
            << QStringList{QStringLiteral("key")} << true << QStringList{keyLine};
        QTest::newRow("Esc with the key still held")
            << QStringList{QStringLiteral("recording"), QStringLiteral("key")} << true
            << QStringList{recordingLine, keyLine};
        QTest::newRow("the key up before the text spoken before has pasted")
            << QStringList{QStringLiteral("key"), QStringLiteral("first")} << true
            << QStringList{earlierLine};
        QTest::newRow("the last paste's target")
            << QStringList{QStringLiteral("target")} << true << QStringList{targetLine};
        QTest::newRow("everything at once") << QStringList{QStringLiteral("target"), QStringLiteral("first"),
                                                           QStringLiteral("recording"), QStringLiteral("key")}
                                            << true << QStringList{earlierLine, recordingLine, keyLine};
        // A session driven on its own: no place in the queue, but the key and the recording still count.
        QTest::newRow("a text that never joined")
            << QStringList{QStringLiteral("first"), QStringLiteral("key")} << false << QStringList{keyLine};
    }

    void aTextGoesOnceNothingStandsInItsWay()
    {
        QFETCH(QStringList, reasons);
        QFETCH(bool, joined);
        QFETCH(QStringList, lines);
        // Put in the way in the order they come about (the dictations in the order they were let go), and
        // lifted in the row's order.
        QMap<QString, std::function<void()>> lifts;
        for (const QString& reason :
             {QStringLiteral("first"), QStringLiteral("second"), QStringLiteral("recording"),
              QStringLiteral("key"), QStringLiteral("target")}) {
            if (reasons.contains(reason)) {
                lifts.insert(reason, hold(reason));
            }
        }
        settleEvents();
        const quint64 serial = joined ? text : 0;
        if (joined) {
            m_queue->join(serial);
        }
        auto went = std::make_shared<bool>(false);
        startDetached(
            [](PasteQueue* queue, quint64 serial, std::shared_ptr<bool> went) -> QCoro::Task<void> {
                co_await queue->awaitTurn(serial, CancellationToken());
                *went = true;
            }(m_queue.get(), serial, went),
            QStringLiteral("awaiting the turn"));

        for (const QString& reason : std::as_const(reasons)) {
            settleEvents();
            QVERIFY2(!*went, qPrintable(reason));
            lifts.value(reason)();
        }
        QVERIFY(QTest::qWaitFor([&] { return *went; }, TestWait::limitMs()));
        QCOMPARE(m_lines, lines);
    }

    // Esc ends the wait whatever still stands in the way; the caller sees its cancelled token.
    void aCancelEndsTheWait()
    {
        m_queue->join(1);
        m_queue->setKeyHeld(true);
        m_queue->join(text);
        const CancellationToken stop;
        auto went = std::make_shared<bool>(false);
        startDetached(
            [](PasteQueue* queue, CancellationToken stop, std::shared_ptr<bool> went) -> QCoro::Task<void> {
                co_await queue->awaitTurn(text, stop);
                *went = true;
            }(m_queue.get(), stop, went),
            QStringLiteral("awaiting the turn"));
        settleEvents();
        QVERIFY(!*went);
        stop.cancel();
        QVERIFY(QTest::qWaitFor([&] { return *went; }, TestWait::limitMs()));
    }

    // A press records nothing while the queue holds as many dictations as it may; once one has settled it
    // records again.
    void theQueueIsFullAtItsCapacity()
    {
        for (quint64 serial = 1; serial <= quint64(PasteQueue::capacity); ++serial) {
            QVERIFY(!m_queue->isFull());
            m_queue->join(serial);
        }
        QVERIFY(m_queue->isFull());
        QCOMPARE(m_queue->size(), PasteQueue::capacity);
        m_queue->settle(2);
        QVERIFY(!m_queue->isFull());
        m_queue->settle(2);
        QCOMPARE(m_queue->size(), PasteQueue::capacity - 1);
    }
};

QTEST_MAIN(PasteQueueTest)
#include "tst_PasteQueue.moc"
