#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QTemporaryDir>

class QLocalSocket;

// A socket of the test's own in front of a real sway's IPC socket: it passes every message both ways, so the
// client talks to that sway, its configuration and its key bindings, until the test makes the connection
// fail. From breakConnections() on, the connections open then are ended, and each one made after is ended as
// soon as sway has answered its subscription: a connection to sway that keeps failing, as a client sees one.
// Main thread; everything comes through the event loop.
class SwayIpcRelay : public QObject {
    Q_OBJECT
public:
    // `swaySocket`: the IPC socket of the sway to pass the messages to.
    explicit SwayIpcRelay(QString swaySocket, QObject* parent = nullptr);

    bool isListening() const { return m_server.isListening(); }
    QString socketPath() const;
    void breakConnections();
    // How many subscriptions sway answered through the relay.
    int subscriptions() const { return m_subscriptions; }

private:
    void relay(QLocalSocket* client);
    void passToClient(QLocalSocket* client, QLocalSocket* sway, QByteArray& received);

    QString m_swaySocket;
    QTemporaryDir m_folder;
    QLocalServer m_server;
    bool m_breaking = false;
    int m_subscriptions = 0;
};
