#pragma once

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// A session bus of the test's own, with no service folders: nobody owns a name the test does not register
// itself, and nothing installed on the machine can be started for one. start() points
// DBUS_SESSION_BUS_ADDRESS at it; the process's first bus connection must come after that (Qt makes one
// connection per process).
class PrivateSessionBus {
public:
    PrivateSessionBus() = default;
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // False when the bus did not start or printed no address.
    bool start();
    QByteArray address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QByteArray m_address;
};
