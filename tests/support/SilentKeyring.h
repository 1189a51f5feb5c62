#pragma once

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

#include <memory>

class SilentSecretService;

// A keyring that never answers: a D-Bus session bus of its own, on which nothing can be started, where this
// object owns the Secret Service's name and takes every call without ever replying (as a hung keyring
// daemon does). Point DBUS_SESSION_BUS_ADDRESS at address() before the process, or a child, first talks to
// the session bus.
class SilentKeyring {
public:
    SilentKeyring();
    ~SilentKeyring();
    SilentKeyring(const SilentKeyring&) = delete;
    SilentKeyring& operator=(const SilentKeyring&) = delete;

    bool isRunning() const { return m_problem.isEmpty(); }
    const QString& problem() const { return m_problem; }
    const QByteArray& address() const { return m_address; }
    // Calls that reached the keyring (and were never answered).
    int callsTaken() const;

private:
    QTemporaryDir m_folder;
    QProcess m_bus;
    QByteArray m_address;
    QString m_connectionName;
    std::unique_ptr<SilentSecretService> m_service;
    QString m_problem;
};
