#include "FakeSwayIpc.h"

#include "Platform/Wayland/SwayIpcMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>

// Lives on the fake's thread; every call to it from the test goes through that thread's event loop.
class FakeSwayIpcServer : public QObject {
public:
    FakeSwayIpcServer(std::atomic<int>& subscriptions, std::atomic<bool>& treeSent)
        : m_subscriptions(subscriptions)
        , m_treeSent(treeSent)
    {
    }

    bool listen(const QString& path)
    {
        connect(&m_server, &QLocalServer::newConnection, this, [this] {
            while (QLocalSocket* client = m_server.nextPendingConnection()) {
                auto* received = new QByteArray;
                connect(client, &QObject::destroyed, this, [received] { delete received; });
                connect(client, &QLocalSocket::readyRead, this, [this, client, received] {
                    received->append(client->readAll());
                    SwayIpcMessage::Message message;
                    while (SwayIpcMessage::take(*received, message) == SwayIpcMessage::Taken::message) {
                        answer(client, message);
                    }
                });
                connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
            }
        });
        return m_server.listen(path);
    }

    void setTree(const QByteArray& tree, int pieceSize, int pauseMs)
    {
        m_tree = tree;
        m_pieceSize = pieceSize;
        m_pauseMs = pauseMs;
    }

    void setConfiguration(const QString& configuration) { m_configuration = configuration; }
    void setAfterSubscription(const QByteArray& bytes) { m_afterSubscription = bytes; }

    void send(const QByteArray& bytes)
    {
        for (const QPointer<QLocalSocket>& client : std::as_const(m_subscribed)) {
            if (client) {
                client->write(bytes);
                client->flush();
            }
        }
    }

    void closeClients()
    {
        for (const QPointer<QLocalSocket>& client : std::as_const(m_subscribed)) {
            if (client) {
                client->abort();
            }
        }
        m_subscribed.clear();
    }

private:
    void answer(QLocalSocket* client, const SwayIpcMessage::Message& message)
    {
        if (message.type == SwayIpcMessage::subscribe) {
            m_subscribed.append(client);
            client->write(SwayIpcMessage::request(SwayIpcMessage::subscribe, R"({"success": true})"));
            client->write(m_afterSubscription);
            ++m_subscriptions;
        } else if (message.type == SwayIpcMessage::getTree) {
            m_treeSent = false;
            trickle(client, SwayIpcMessage::request(SwayIpcMessage::getTree, m_tree));
        } else if (message.type == SwayIpcMessage::getConfig) {
            client->write(SwayIpcMessage::request(
                SwayIpcMessage::getConfig,
                QJsonDocument(QJsonObject{{QStringLiteral("config"), m_configuration}}).toJson()));
        }
    }

    void trickle(QPointer<QLocalSocket> client, QByteArray rest)
    {
        if (!client) {
            return;
        }
        const qsizetype piece = m_pieceSize > 0 ? m_pieceSize : rest.size();
        client->write(rest.left(piece));
        client->flush();
        rest.remove(0, piece);
        if (rest.isEmpty()) {
            m_treeSent = true;
            return;
        }
        QTimer::singleShot(m_pauseMs, this, [this, client, rest] { trickle(client, rest); });
    }

    // A child, so that it moves to the fake's thread with the server.
    QLocalServer m_server{this};
    QList<QPointer<QLocalSocket>> m_subscribed;
    QByteArray m_tree = QByteArrayLiteral(R"({"id": 1, "nodes": []})");
    QString m_configuration;
    QByteArray m_afterSubscription;
    int m_pieceSize = 0;
    int m_pauseMs = 0;
    std::atomic<int>& m_subscriptions;
    std::atomic<bool>& m_treeSent;
};

FakeSwayIpc::FakeSwayIpc()
    : m_server(std::make_unique<FakeSwayIpcServer>(m_subscriptions, m_treeSent))
{
    m_server->moveToThread(&m_thread);
    m_thread.start();
    const QString path = socketPath();
    QMetaObject::invokeMethod(
        m_server.get(), [this, path] { m_listening = m_server->listen(path); }, Qt::BlockingQueuedConnection);
}

FakeSwayIpc::~FakeSwayIpc()
{
    // The server and its sockets go on its own thread, at the latest as the thread ends.
    m_server.release()->deleteLater();
    m_thread.quit();
    m_thread.wait();
}

bool FakeSwayIpc::isListening() const
{
    return m_listening;
}

QString FakeSwayIpc::socketPath() const
{
    return m_folder.filePath(QStringLiteral("sway-ipc.sock"));
}

void FakeSwayIpc::answerTrees(const QByteArray& tree, int pieceSize, int pauseMs)
{
    QMetaObject::invokeMethod(
        m_server.get(), [=, this] { m_server->setTree(tree, pieceSize, pauseMs); },
        Qt::BlockingQueuedConnection);
}

void FakeSwayIpc::answerConfiguration(const QString& configuration)
{
    QMetaObject::invokeMethod(
        m_server.get(), [=, this] { m_server->setConfiguration(configuration); },
        Qt::BlockingQueuedConnection);
}

void FakeSwayIpc::breakSubscriptionsWith(const QByteArray& bytes)
{
    QMetaObject::invokeMethod(
        m_server.get(), [=, this] { m_server->setAfterSubscription(bytes); }, Qt::BlockingQueuedConnection);
}

void FakeSwayIpc::send(const QByteArray& bytes)
{
    QMetaObject::invokeMethod(
        m_server.get(), [=, this] { m_server->send(bytes); }, Qt::BlockingQueuedConnection);
}

void FakeSwayIpc::sendEvent(quint32 type, const QByteArray& payload, int times)
{
    send(SwayIpcMessage::request(type, payload).repeated(times));
}

void FakeSwayIpc::closeClients()
{
    QMetaObject::invokeMethod(
        m_server.get(), [this] { m_server->closeClients(); }, Qt::BlockingQueuedConnection);
}
