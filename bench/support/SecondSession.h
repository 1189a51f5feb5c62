#pragma once

#include "PrivateSessionBus.h"

#include <QByteArray>
#include <QProcess>
#include <QTemporaryDir>

// The D-Bus side of a second login session, for a second Lumo that runs beside the one on the test's
// session bus: a session bus of its own (PrivateSessionBus), where that Lumo is the only instance and its
// command line finds it, with an unlocked keyring on it as the first one has. Like PrivateSessionBus,
// start() points DBUS_SESSION_BUS_ADDRESS at the bus: programs started afterwards belong to this session.
class SecondSession {
public:
    SecondSession() = default;
    // Ends the keyring and the bus.
    ~SecondSession();
    SecondSession(const SecondSession&) = delete;
    SecondSession& operator=(const SecondSession&) = delete;

    // False (the reason on stderr) when the bus or the keyring did not come up within `limitMs`.
    bool start(int limitMs);
    QByteArray address() const { return m_bus.address(); }

private:
    PrivateSessionBus m_bus;
    // The keyring daemon's own runtime folder: in the test's, it would find the first session's daemon and
    // hand over to it.
    QTemporaryDir m_runtime;
    QProcess m_keyring;
};
