#pragma once

#include "PrivateSessionBus.h"

#include <QByteArray>
#include <QString>

#include <memory>

class SilentSecretService;

// A keyring that never answers: a session bus of the test's own (PrivateSessionBus), on which this object
// owns the Secret Service's name and takes every call without ever replying, as a hung keyring daemon does.
// Like PrivateSessionBus, start() points DBUS_SESSION_BUS_ADDRESS at the bus.
class SilentKeyring {
public:
    SilentKeyring();
    ~SilentKeyring();
    SilentKeyring(const SilentKeyring&) = delete;
    SilentKeyring& operator=(const SilentKeyring&) = delete;

    // False (and problem() says why) when the bus did not start or the name could not be taken.
    bool start();
    const QString& problem() const { return m_problem; }
    QByteArray address() const { return m_bus.address(); }
    // Calls that reached the keyring (and were never answered).
    int callsTaken() const;

private:
    PrivateSessionBus m_bus;
    QString m_connectionName;
    std::unique_ptr<SilentSecretService> m_service;
    QString m_problem;
};
