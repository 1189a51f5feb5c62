#pragma once

#include <QList>
#include <QObject>

class QSocketNotifier;

// Ends the event loop when the process is asked to stop (SIGTERM from the session, SIGINT from a terminal,
// SIGHUP when the terminal goes), so the application winds down like after Quit instead of dying mid-write;
// SIGINT and SIGHUP only where the program was not started with them ignored (nohup).
// The signal handler only writes a byte into a pipe; the quit happens on the main thread. One per process.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

    // Runs the application's event loop until it is quit. A quit asked while no event loop runs is dropped,
    // and a signal can come during start-up, before the loop runs: the loop is then not entered at all.
    int runEventLoop();

Q_SIGNALS:
    void terminationRequested(int signalNumber);

private:
    QSocketNotifier* m_notifier = nullptr;
    QList<int> m_handled;
    bool m_requested = false;
};
