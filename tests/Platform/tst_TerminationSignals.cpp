// Being asked to stop ends the event loop, whenever the signal comes: also during start-up, while the
// application handles events before its loop runs (a quit asked then is dropped by Qt). A signal the program
// was started with ignored (nohup) stays ignored, except the session's SIGTERM.
#include "Platform/TerminationSignals.h"

#include "TestWait.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <csignal>

class tst_TerminationSignals : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void endsTheEventLoop_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("beforeTheLoop");
        QTest::addColumn<bool>("startedIgnoringIt");
        QTest::newRow("SIGTERM during start-up") << SIGTERM << true << false;
        QTest::newRow("SIGTERM while running") << SIGTERM << false << false;
        QTest::newRow("SIGINT while running") << SIGINT << false << false;
        QTest::newRow("SIGHUP during start-up") << SIGHUP << true << false;
        QTest::newRow("SIGHUP under nohup: only SIGTERM ends it") << SIGHUP << false << true;
        QTest::newRow("SIGINT in a background job: only SIGTERM ends it") << SIGINT << false << true;
        QTest::newRow("SIGTERM started ignored still ends it") << SIGTERM << false << true;
    }

    void endsTheEventLoop()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, beforeTheLoop);
        QFETCH(bool, startedIgnoringIt);
        if (startedIgnoringIt) {
            std::signal(signalNumber, SIG_IGN);
        }
        const int ending = startedIgnoringIt ? SIGTERM : signalNumber;
        TerminationSignals termination;
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        if (beforeTheLoop) {
            std::raise(signalNumber);
            // Start-up's own event handling takes the signal in.
            QVERIFY(QTest::qWaitFor([&] { return requested.count() == 1; }, TestWait::limitMs()));
        } else {
            // An ignored signal goes first: had it been taken, it would be the one reported.
            QTimer::singleShot(0, this, [signalNumber, ending] {
                std::raise(signalNumber);
                if (ending != signalNumber) {
                    std::raise(ending);
                }
            });
        }
        // A loop that never ends fails the case instead of hanging the program.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        watchdog.start(60000);
        const int status = termination.runEventLoop();
        std::signal(signalNumber, SIG_DFL);
        QCOMPARE(status, 0);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toInt(), ending);
    }
};

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_TerminationSignals.moc"
