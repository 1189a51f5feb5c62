#pragma once

#include <QDBusServiceWatcher>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <optional>

// The stand-in desktop portal (tests/portal) in its own process on the test's session bus, under the
// portal's name. This process counts it as running once it has seen it take the name, and as gone once it
// has seen it give the name up: Qt's D-Bus client follows a name's owner from those announcements, and a
// signal from an owner it has not heard of yet would be dropped.
class StandInPortal {
public:
    // Arguments as the stand-in takes them (--decline, --assign).
    explicit StandInPortal(QStringList arguments = {});
    // Ends the process and waits until the name is free again.
    ~StandInPortal();
    StandInPortal(const StandInPortal&) = delete;
    StandInPortal& operator=(const StandInPortal&) = delete;

    bool isReady() const { return m_ready; }

    // Acts as the desktop (a line of the stand-in's input: "activate dictate 42", "close", ...).
    void act(const QString& line);

    // Every call the stand-in got so far, in order: {"call","path","arguments"}.
    QList<QJsonObject> calls();
    // The next call of this method ("Interface.Method") after those already waited for, once it came; none
    // when it did not come within the test's limit.
    std::optional<QJsonObject> waitForCall(const QString& method);

private:
    void readCalls();

    QDBusServiceWatcher m_watcher;
    QProcess m_process;
    QList<QJsonObject> m_calls;
    qsizetype m_seen = 0;
    bool m_ready = false;
};
