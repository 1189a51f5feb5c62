#pragma once

#include "TestWait.h"

#include <QList>
#include <QNetworkRequest>
#include <QObject>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>
#include <QWebSocketServer>

#include <functional>
#include <memory>

// A WebSocket server on 127.0.0.1. Each accepted connection records the upgrade request and every message it
// receives; the test reacts through the handlers or talks to the connection's socket directly.
class WebSocketTestServer : public QObject {
    Q_OBJECT
public:
    struct Connection {
        QPointer<QWebSocket> socket;
        QNetworkRequest request;
        QStringList textMessages;
        QList<QByteArray> binaryMessages;
        bool closed = false;
        QWebSocketProtocol::CloseCode closeCode = QWebSocketProtocol::CloseCodeNormal;
        QString closeReason;
    };

    explicit WebSocketTestServer(QObject* parent = nullptr);

    QUrl url(const QString& path = QStringLiteral("/")) const;

    // Called for each text message with the connection it arrived on.
    void setTextHandler(std::function<void(Connection&, const QString&)> handler)
    {
        m_onText = std::move(handler);
    }
    void setConnectedHandler(std::function<void(Connection&)> handler) { m_onConnected = std::move(handler); }

    const QList<std::shared_ptr<Connection>>& connections() const { return m_connections; }
    bool waitForConnections(int count, int timeoutMs = TestWait::limitMs());
    bool waitForTextMessages(int count, int timeoutMs = TestWait::limitMs());
    int textMessageCount() const;

private:
    void onNewConnection();

    QWebSocketServer m_server;
    QList<std::shared_ptr<Connection>> m_connections;
    std::function<void(Connection&, const QString&)> m_onText;
    std::function<void(Connection&)> m_onConnected;
};
