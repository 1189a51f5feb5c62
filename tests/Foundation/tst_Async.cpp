#include "AsyncTest.h"
#include "CoarseTimerTrap.h"
#include "Foundation/Detached.h"
#include "Foundation/PcmChunkChannel.h"
#include "Foundation/Timeout.h"

#include <QTest>
#include <QThread>

using namespace std::chrono_literals;

namespace {
QCoro::Task<int> valueAfter(std::chrono::milliseconds delay, int value, CancellationToken token)
{
    co_await sleepFor(delay, token);
    co_return value;
}

QCoro::Task<void> waitUntilCancelled(CancellationToken token)
{
    try {
        co_await sleepFor(std::chrono::hours(1), token);
    } catch (const CancellationError&) {
    }
}
} // namespace

class AsyncTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void tokenFiresOnceOnTheObserversThread()
    {
        CancellationToken token;
        int calls = 0;
        Qt::HANDLE observedOn = nullptr;
        auto subscription = token.onCancel(this, [&] {
            ++calls;
            observedOn = QThread::currentThreadId();
        });
        QThread* canceller = QThread::create([token] {
            token.cancel();
            token.cancel();
        });
        canceller->start();
        canceller->wait();
        delete canceller;
        QVERIFY(token.isCancelled());
        QTRY_COMPARE(calls, 1);
        QCOMPARE(observedOn, QThread::currentThreadId());
        QVERIFY_THROWS_EXCEPTION(CancellationError, token.throwIfCancelled());
    }

    void lateSubscriberAndDroppedSubscription()
    {
        CancellationToken token;
        token.cancel();
        bool late = false;
        auto lateSubscription = token.onCancel(this, [&] { late = true; });
        QTRY_VERIFY(late);

        CancellationToken other;
        bool dropped = false;
        {
            auto subscription = other.onCancel(this, [&] { dropped = true; });
        }
        other.cancel();
        QTest::qWait(20);
        QVERIFY(!dropped);
    }

    void childFollowsParentButNotTheOtherWay()
    {
        CancellationToken parent;
        const CancellationToken first = parent.child();
        const CancellationToken second = parent.child();
        first.cancel();
        QVERIFY(!parent.isCancelled());
        QVERIFY(!second.isCancelled());
        parent.cancel();
        QVERIFY(second.isCancelled());
    }

    void raceReportsTheWinner_data()
    {
        QTest::addColumn<int>("operationMs");
        QTest::addColumn<int>("limitMs");
        QTest::addColumn<bool>("timedOut");
        // The loser never finishes on its own, so the winner does not depend on how busy the machine is.
        QTest::newRow("operation first") << 5 << 3600000 << false;
        QTest::newRow("time-out first") << 3600000 << 20 << true;
    }

    void raceReportsTheWinner()
    {
        QFETCH(int, operationMs);
        QFETCH(int, limitMs);
        QFETCH(bool, timedOut);
        CancellationToken seen;
        auto outcome = awaitOutcome(
            raceWithTimeout<int>(std::chrono::milliseconds(limitMs), [&](CancellationToken token) {
                seen = token;
                return valueAfter(std::chrono::milliseconds(operationMs), 7, token);
            }));
        QVERIFY(outcome.succeeded());
        QCOMPARE(!outcome.value->has_value(), timedOut);
        // The loser is cancelled: a timed-out operation sees its token fire.
        QCOMPARE(seen.isCancelled(), timedOut);
        if (!timedOut) {
            QCOMPARE(**outcome.value, 7);
        }
    }

    // No limit ends before its time, though Qt's default timers may fire up to 5 % early. A drain woken early
    // would even wait on for events that never come.
    void limitsNeverEndEarly_data()
    {
        QTest::addColumn<QString>("limit");
        QTest::newRow("race") << QStringLiteral("race");
        QTest::newRow("sleep") << QStringLiteral("sleep");
        QTest::newRow("drain") << QStringLiteral("drain");
    }
    void limitsNeverEndEarly()
    {
        QFETCH(QString, limit);
        const CancellationToken stuck;
        const QElapsedTimer clock = CoarseTimerTrap::startJustAfterAWholeSecond();
        if (limit == u"race") {
            const auto outcome = awaitOutcome(
                raceWithTimeout<int>(3s, [](CancellationToken token) { return valueAfter(1h, 7, token); }));
            QVERIFY(outcome.succeeded() && !outcome.value->has_value());
        } else if (limit == u"sleep") {
            QVERIFY(awaitOutcome(sleepFor(3s)).succeeded());
        } else {
            startDetached(waitUntilCancelled(stuck), QStringLiteral("a task that waits until cancelled"));
            QVERIFY(!drainDetachedTasks(3s));
        }
        const qint64 elapsed = clock.elapsed();
        stuck.cancel();
        QVERIFY(drainDetachedTasks(1h));
        QVERIFY2(elapsed >= 3000, qPrintable(QStringLiteral("a 3 s limit ended after %1 ms").arg(elapsed)));
    }

    void raceRethrowsTheOperationsFailureAndHonoursOuterCancel()
    {
        auto failed = awaitOutcome(raceWithTimeout<int>(1h, [](CancellationToken) -> QCoro::Task<int> {
            co_await sleepFor(1ms);
            throw std::runtime_error("boom");
        }));
        QCOMPARE(failed.errorText(), QStringLiteral("boom"));

        CancellationToken outer;
        CancellationToken seen;
        QTimer::singleShot(10, [outer] { outer.cancel(); });
        auto cancelled = awaitOutcome(raceWithTimeout<int>(
            1h,
            [&](CancellationToken token) {
                seen = token;
                return valueAfter(1h, 1, token);
            },
            outer));
        QVERIFY(cancelled.errorAs<CancellationError>());
        QVERIFY(seen.isCancelled());
    }

    void channelDeliversChunksFromAnotherThreadInOrder()
    {
        auto channel = PcmChunkChannel::create();
        QThread* producer = QThread::create([channel] {
            for (int i = 0; i < 1000; ++i) {
                channel->push(QByteArray(2, char(i % 128)));
            }
            channel->finish();
            channel->push("late");
        });
        producer->start();
        auto outcome = awaitOutcome(channel->readAll());
        producer->wait();
        delete producer;
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->size(), 2000);
        QCOMPARE(outcome.value->at(1998), char(999 % 128));
    }

    void channelFailureAndCancelledRead()
    {
        auto failing = PcmChunkChannel::create();
        failing->push("ab");
        failing->fail(std::make_exception_ptr(std::runtime_error("device gone")));
        auto failed = awaitOutcome(failing->readAll());
        QCOMPARE(failed.errorText(), QStringLiteral("device gone"));

        auto silent = PcmChunkChannel::create();
        CancellationToken token;
        QTimer::singleShot(10, [token] { token.cancel(); });
        auto cancelled = awaitOutcome(silent->next(token));
        QVERIFY(cancelled.errorAs<CancellationError>());
    }
};

QTEST_GUILESS_MAIN(AsyncTest)
#include "tst_Async.moc"
