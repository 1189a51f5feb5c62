#pragma once

#include "Foundation/CancellationToken.h"
#include "Foundation/Completion.h"
#include "Network/WebSocketError.h"
#include "Network/WebSocketTimeouts.h"

#include <QCoro/QCoroTask>
#include <QNetworkRequest>
#include <QObject>
#include <QTimer>
#include <QWebSocket>

#include <deque>
#include <optional>

// One client WebSocket for one call. Every listener is connected before the handshake starts and every event
// is queued, so nothing the server sends is lost while the caller is busy elsewhere. Sends wait until the
// socket is open; a refused upgrade reports the server's HTTP status. A message from the server larger than
// AnswerLimits::answerBytes ends the socket: the next receive throws AnswerTooLargeError. The owner keeps the
// object alive for as long as any of its calls is being awaited.
class WebSocketConnection : public QObject {
    Q_OBJECT
public:
    struct Message {
        bool binary = false;
        QString text;
        QByteArray data;
    };

    explicit WebSocketConnection(WebSocketTimeouts timeouts = {}, QObject* parent = nullptr);
    ~WebSocketConnection() override;

    // Starts the handshake and returns at once; a failed upgrade surfaces at the next send or receive.
    void open(const QNetworkRequest& request);

    // Sends one text frame once the socket is open and waits until its bytes have been handed to the system.
    [[nodiscard]] QCoro::Task<void> sendText(QString text, CancellationToken token = {});
    // The next message from the server, in arrival order; throws WebSocketError (or AnswerTooLargeError) once
    // the socket has ended.
    [[nodiscard]] QCoro::Task<Message> receive(CancellationToken token = {});

    // Closes with a close frame (normal ends) or drops the connection without one (failures).
    void close(QWebSocketProtocol::CloseCode code = QWebSocketProtocol::CloseCodeNormal);
    void abort();

    // Whether the connection under the socket sends without Nagle's waits (TCP_NODELAY): audio goes out as
    // many small frames and ends with a commit the transcript waits for. QWebSocket sets it on its TCP (or
    // TLS) socket, which it makes as its child.
    bool hasLowDelay() const;

    // The HTTP status of a refused upgrade, when there was one.
    std::optional<int> refusedUpgradeStatus() const { return m_refusedStatus; }
    // The peer's close reason when it sent a non-empty one.
    std::optional<QString> peerCloseReason() const { return m_peerCloseReason; }

    // Reads the status out of the socket's error text; Qt reports a refused upgrade only there.
    static std::optional<int> statusFromUpgradeError(const QString& errorText);

private:
    void onConnected();
    void onDisconnected();
    void onError(QAbstractSocket::SocketError error);
    void onAboutToClose();
    void onBytesWritten(qint64 bytes);
    void onTraffic();
    void onTimeout(const QString& detail);
    void deliver(Message message);
    void end();
    void wakeAll();
    bool hasFailed() const { return m_error || m_messageTooLarge; }
    [[noreturn]] void throwEndError() const;

    QWebSocket m_socket;
    QTimer m_handshakeTimer;
    QTimer m_idleTimer;
    std::deque<Message> m_messages;
    std::optional<Completion<bool>> m_messageWaiter;
    std::optional<Completion<bool>> m_stateWaiter;
    bool m_connected = false;
    bool m_ended = false;
    bool m_closedByUs = false;
    std::optional<WebSocketError> m_error;
    bool m_messageTooLarge = false;
    std::optional<int> m_refusedStatus;
    std::optional<QString> m_peerCloseReason;
    qint64 m_unwrittenBytes = 0;
};
