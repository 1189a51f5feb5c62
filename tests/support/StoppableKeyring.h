#pragma once

#include "PrivateSessionBus.h"

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A real keyring (gnome-keyring with its secrets component, unlocked) on a session bus of the test's own,
// that the test can stop and let go on: stopped (SIGSTOP), it takes every call and answers none, as a hung
// keyring daemon does; let go on (SIGCONT), it answers what waited and everything after. Like
// PrivateSessionBus, start() points DBUS_SESSION_BUS_ADDRESS at the bus. The keyring keeps its files in a
// folder of its own: two keyrings over one file each load what the other writes, and lose track of their
// items.
class StoppableKeyring {
public:
    StoppableKeyring() = default;
    ~StoppableKeyring();
    StoppableKeyring(const StoppableKeyring&) = delete;
    StoppableKeyring& operator=(const StoppableKeyring&) = delete;

    // False (and problem() says why) when the bus or the keyring did not come up.
    bool start();
    const QString& problem() const { return m_problem; }

    void stop();
    void resume();

    // Stores a secret as another program does (secret-tool, on the bus start() set up), under the attributes
    // service and account. False when secret-tool failed.
    static bool store(const QString& service, const QString& account, const QByteArray& secret);

private:
    PrivateSessionBus m_bus;
    QTemporaryDir m_control;
    QTemporaryDir m_data;
    QProcess m_daemon;
    QString m_problem;
};
