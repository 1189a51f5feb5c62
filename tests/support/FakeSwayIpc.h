#pragma once

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <memory>

class FakeSwayIpcServer;

// A stand-in for sway's IPC socket that does what sway may do wrong, on a thread of its own, so that it goes
// on sending while the thread under test is busy or blocked: it takes every subscription, answers `get_tree`
// at once or trickled in small pieces and `get_config` with a given text, sends events and raw bytes to its
// clients (right behind each subscription's answer too), and ends their connections.
class FakeSwayIpc {
public:
    FakeSwayIpc();
    ~FakeSwayIpc();
    FakeSwayIpc(const FakeSwayIpc&) = delete;
    FakeSwayIpc& operator=(const FakeSwayIpc&) = delete;

    bool isListening() const;
    QString socketPath() const;

    // How `get_tree` is answered from now on: the whole answer in pieces of `pieceSize` bytes, `pauseMs`
    // apart (0: all at once).
    void answerTrees(const QByteArray& tree, int pieceSize = 0, int pauseMs = 0);
    // The configuration `get_config` answers with from now on (none at first).
    void answerConfiguration(const QString& configuration);
    // From now on sends these bytes right behind the answer to every subscription it takes (a message too
    // long, half a message), so that each subscription breaks again at once.
    void breakSubscriptionsWith(const QByteArray& bytes);
    // Writes these bytes to every client that subscribed; returns once they were handed to the sockets.
    void send(const QByteArray& bytes);
    void sendEvent(quint32 type, const QByteArray& payload, int times = 1);
    // Ends every client's connection.
    void closeClients();

    // How many subscriptions were taken, and whether the last trickled answer has gone out in full.
    int subscriptions() const { return m_subscriptions; }
    bool treeSent() const { return m_treeSent; }

private:
    QTemporaryDir m_folder;
    QThread m_thread;
    std::unique_ptr<FakeSwayIpcServer> m_server;
    bool m_listening = false;
    std::atomic<int> m_subscriptions{0};
    std::atomic<bool> m_treeSent{false};
};
