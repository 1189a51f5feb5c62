#pragma once

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QString>

#include <memory>

class FakeLogindManager;
class FakeLogindSession;

// logind cannot run here, so a test plays it: logind's name, manager and session objects with their
// signals on the test's own session bus, which becomes this process's system bus. The session is "31"
// (found by GetSession("auto") and by its own path), unlocked until setLocked(true).
class FakeLogind : public QObject {
    Q_OBJECT
public:
    // Points DBUS_SYSTEM_BUS_ADDRESS at the session bus: call before anything in the process uses the
    // system bus.
    FakeLogind();
    ~FakeLogind() override;

    bool isRegistered() const { return m_registered; }

    void setLocked(bool locked);
    void emitPrepareForSleep();
    void emitUnlock();

    static QString sessionId() { return QStringLiteral("31"); }

private:
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<FakeLogindManager> m_manager;
    std::unique_ptr<FakeLogindSession> m_autoSession;
    std::unique_ptr<FakeLogindSession> m_session;
    bool m_registered = false;
};
