#include "SwayIpcRelay.h"

#include "Platform/Wayland/SwayIpcMessage.h"

#include <QLocalSocket>

#include <memory>

SwayIpcRelay::SwayIpcRelay(QString swaySocket, QObject* parent)
    : QObject(parent)
    , m_swaySocket(std::move(swaySocket))
{
    connect(&m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* client = m_server.nextPendingConnection()) {
            relay(client);
        }
    });
    m_server.listen(socketPath());
}

QString SwayIpcRelay::socketPath() const
{
    return m_folder.filePath(QStringLiteral("sway-ipc.sock"));
}

void SwayIpcRelay::breakConnections()
{
    m_breaking = true;
    const QList<QLocalSocket*> clients = m_server.findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly);
    for (QLocalSocket* client : clients) {
        client->abort();
    }
}

// Each client gets a connection to sway of its own, which goes with it; what the client sends before that
// connection is made waits for it.
void SwayIpcRelay::relay(QLocalSocket* client)
{
    auto* sway = new QLocalSocket(client);
    const auto early = std::make_shared<QByteArray>();
    const auto received = std::make_shared<QByteArray>();
    connect(client, &QLocalSocket::readyRead, sway, [client, sway, early] {
        if (sway->state() == QLocalSocket::ConnectedState) {
            sway->write(client->readAll());
        } else {
            early->append(client->readAll());
        }
    });
    connect(sway, &QLocalSocket::connected, sway, [sway, early] {
        sway->write(*early);
        early->clear();
    });
    connect(sway, &QLocalSocket::readyRead, client,
            [this, client, sway, received] { passToClient(client, sway, *received); });
    connect(sway, &QLocalSocket::disconnected, client, &QLocalSocket::abort);
    connect(sway, &QLocalSocket::errorOccurred, client, &QLocalSocket::abort);
    connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
    sway->connectToServer(m_swaySocket);
}

void SwayIpcRelay::passToClient(QLocalSocket* client, QLocalSocket* sway, QByteArray& received)
{
    received.append(sway->readAll());
    SwayIpcMessage::Message message;
    while (client->state() == QLocalSocket::ConnectedState &&
           SwayIpcMessage::take(received, message) == SwayIpcMessage::Taken::message) {
        client->write(SwayIpcMessage::request(message.type, message.payload));
        if (message.type != SwayIpcMessage::subscribe) {
            continue;
        }
        ++m_subscriptions;
        if (m_breaking) {
            // The answer goes out first: the client sees sway take the subscription, then lose it.
            client->disconnectFromServer();
        }
    }
}
