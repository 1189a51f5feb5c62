// Being asked to stop ends the event loop, whenever the signal comes: also during start-up, while the
// application handles events before its loop runs (a quit asked then is dropped by Qt).
#include "Platform/TerminationSignals.h"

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
        QTest::newRow("SIGTERM during start-up") << SIGTERM << true;
        QTest::newRow("SIGTERM while running") << SIGTERM << false;
        QTest::newRow("SIGINT while running") << SIGINT << false;
        QTest::newRow("SIGHUP during start-up") << SIGHUP << true;
    }

    void endsTheEventLoop()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, beforeTheLoop);
        TerminationSignals termination;
        QSignalSpy requested(&termination, &TerminationSignals::terminationRequested);
        if (beforeTheLoop) {
            std::raise(signalNumber);
            // Start-up's own event handling takes the signal in.
            QVERIFY(QTest::qWaitFor([&] { return requested.count() == 1; }));
        } else {
            QTimer::singleShot(0, this, [signalNumber] { std::raise(signalNumber); });
        }
        // A loop that never ends fails the case instead of hanging the program.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(1); });
        watchdog.start(60000);
        QCOMPARE(termination.runEventLoop(), 0);
        QCOMPARE(requested.count(), 1);
        QCOMPARE(requested.at(0).at(0).toInt(), signalNumber);
    }
};

QTEST_GUILESS_MAIN(tst_TerminationSignals)
#include "tst_TerminationSignals.moc"
