#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

// The real application, started as a user would start it: on the test's X display (the xcb platform, not the
// offscreen one the other tests use) and session bus, with the HOME and XDG folders the test process has
// (a TemporaryHome). Reads what the application did from its diagnostics log file. A process still running
// when the object goes is killed.
class LumoProcess {
public:
    explicit LumoProcess(QString executable);
    ~LumoProcess();
    LumoProcess(const LumoProcess&) = delete;
    LumoProcess& operator=(const LumoProcess&) = delete;

    // False when the program could not be started.
    bool start(const QStringList& arguments = {});
    QProcess& process() { return m_process; }
    qint64 pid() const { return m_process.processId(); }

    // The messages of the diagnostics log file, oldest first, without their timestamps.
    static QStringList logMessages();
    // The same of a Lumo whose data folder (XDG_DATA_HOME) is `dataHome`, another home than this process's.
    static QStringList logMessagesIn(const QString& dataHome);
    // Spins the event loop until a log message starts with `prefix`; false when `limitMs` passed first.
    static bool waitForLogMessage(const QString& prefix, int limitMs = 60000);

    // Sends SIGTERM and waits for the exit; false when the process did not end within `limitMs`. True at once
    // when it has ended already.
    bool terminate(int limitMs = 60000);

    // Processes of this user whose HOME is `home`: what is left running after a test.
    static QList<qint64> processesWithHome(const QString& home);

private:
    QString m_executable;
    QProcess m_process;
};
