#include "Network/WebSocketConnection.h"

#include <QRegularExpression>

namespace {
bool isTlsFailure(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError ||
           error == QAbstractSocket::SslInvalidUserDataError;
}
} // namespace

WebSocketConnection::WebSocketConnection(WebSocketTimeouts timeouts, QObject* parent)
    : QObject(parent)
{
    m_handshakeTimer.setSingleShot(true);
    m_handshakeTimer.setInterval(timeouts.handshake);
    connect(&m_handshakeTimer, &QTimer::timeout, this,
            [this] { onTimeout(QStringLiteral("the WebSocket upgrade was not answered")); });
    m_idleTimer.setSingleShot(true);
    m_idleTimer.setInterval(timeouts.idle);
    connect(&m_idleTimer, &QTimer::timeout, this,
            [this] { onTimeout(QStringLiteral("nothing was sent or received on the WebSocket")); });
    // Every frame, even a piece of a long message, and every written byte shows the connection is alive.
    connect(&m_socket, &QWebSocket::textFrameReceived, this, &WebSocketConnection::onTraffic);
    connect(&m_socket, &QWebSocket::binaryFrameReceived, this, &WebSocketConnection::onTraffic);
    connect(&m_socket, &QWebSocket::pong, this, &WebSocketConnection::onTraffic);
    connect(&m_socket, &QWebSocket::connected, this, &WebSocketConnection::onConnected);
    connect(&m_socket, &QWebSocket::disconnected, this, &WebSocketConnection::onDisconnected);
    connect(&m_socket, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this,
            &WebSocketConnection::onError);
    connect(&m_socket, &QWebSocket::bytesWritten, this, &WebSocketConnection::onBytesWritten);
    connect(&m_socket, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        deliver(Message{false, text, {}});
    });
    connect(&m_socket, &QWebSocket::binaryMessageReceived, this, [this](const QByteArray& data) {
        deliver(Message{true, {}, data});
    });
}

WebSocketConnection::~WebSocketConnection()
{
    m_socket.disconnect(this);
    m_socket.abort();
}

void WebSocketConnection::open(const QNetworkRequest& request)
{
    m_handshakeTimer.start();
    m_socket.open(request);
}

bool WebSocketConnection::hasLowDelay() const
{
    auto* connection = m_socket.findChild<QAbstractSocket*>();
    return connection && connection->socketOption(QAbstractSocket::LowDelayOption).toInt() == 1;
}

std::optional<int> WebSocketConnection::statusFromUpgradeError(const QString& errorText)
{
    static const QRegularExpression pattern(QStringLiteral("http status code: (\\d{3})\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch match = pattern.match(errorText);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    return match.captured(1).toInt();
}

QCoro::Task<void> WebSocketConnection::sendText(QString text, CancellationToken token)
{
    while (!m_connected && !m_ended) {
        Completion<bool> waiter;
        m_stateWaiter = waiter;
        co_await waiter.wait(token);
    }
    if (m_ended) {
        throw *endError();
    }
    m_socket.sendTextMessage(text);
    // The frame is written once the socket's buffer has drained; waiting keeps one send in flight at a time.
    while (m_socket.bytesToWrite() > 0 && !m_ended) {
        Completion<bool> waiter;
        m_stateWaiter = waiter;
        co_await waiter.wait(token);
    }
    if (m_ended && !m_closedByUs) {
        throw *endError();
    }
}

QCoro::Task<WebSocketConnection::Message> WebSocketConnection::receive(CancellationToken token)
{
    while (m_messages.empty() && !m_ended) {
        Completion<bool> waiter;
        m_messageWaiter = waiter;
        co_await waiter.wait(token);
    }
    if (m_messages.empty()) {
        throw *endError();
    }
    Message message = std::move(m_messages.front());
    m_messages.pop_front();
    co_return message;
}

void WebSocketConnection::close(QWebSocketProtocol::CloseCode code)
{
    m_closedByUs = true;
    m_handshakeTimer.stop();
    m_idleTimer.stop();
    m_socket.close(code);
}

void WebSocketConnection::abort()
{
    m_closedByUs = true;
    m_socket.abort();
    end();
}

void WebSocketConnection::onConnected()
{
    m_connected = true;
    m_handshakeTimer.stop();
    m_idleTimer.start();
    wakeAll();
}

void WebSocketConnection::onDisconnected()
{
    // Before the handshake completed this is a failed connection, which the error signal describes.
    if (m_connected && !m_closedByUs && !m_error) {
        const QString reason = m_socket.closeReason();
        if (!reason.isEmpty()) {
            m_peerCloseReason = reason;
        }
        m_error = WebSocketError(WebSocketError::Kind::closedByPeer, reason, std::nullopt,
                                 int(m_socket.closeCode()));
    }
    end();
}

void WebSocketConnection::onError(QAbstractSocket::SocketError error)
{
    if (m_error) {
        return;
    }
    const QString text = m_socket.errorString();
    if (!m_connected) {
        m_refusedStatus = statusFromUpgradeError(text);
        if (m_refusedStatus) {
            m_error = WebSocketError(WebSocketError::Kind::upgradeRefused, text, m_refusedStatus);
        } else if (error == QAbstractSocket::RemoteHostClosedError) {
            m_error = WebSocketError(WebSocketError::Kind::closedDuringUpgrade, text);
        } else if (isTlsFailure(error)) {
            m_error = WebSocketError(WebSocketError::Kind::secureConnectionFailed, text);
        } else {
            m_error = WebSocketError(WebSocketError::Kind::connectionFailed, text);
        }
        // A failed handshake does not always report a disconnect: nothing more will come either way.
        end();
        return;
    }
    m_error = WebSocketError(WebSocketError::Kind::connectionFailed, text);
    wakeAll();
}

void WebSocketConnection::onBytesWritten(qint64)
{
    onTraffic();
    if (m_socket.bytesToWrite() == 0) {
        wakeAll();
    }
}

void WebSocketConnection::onTraffic()
{
    if (m_connected && !m_ended && !m_closedByUs) {
        m_idleTimer.start();
    }
}

void WebSocketConnection::onTimeout(const QString& detail)
{
    if (m_ended) {
        return;
    }
    m_error = WebSocketError(WebSocketError::Kind::timedOut, detail);
    m_socket.abort();
    end();
}

void WebSocketConnection::deliver(Message message)
{
    m_messages.push_back(std::move(message));
    if (auto waiter = std::exchange(m_messageWaiter, std::nullopt)) {
        waiter->resolve(true);
    }
}

void WebSocketConnection::end()
{
    m_ended = true;
    m_handshakeTimer.stop();
    m_idleTimer.stop();
    wakeAll();
}

void WebSocketConnection::wakeAll()
{
    if (auto waiter = std::exchange(m_messageWaiter, std::nullopt)) {
        waiter->resolve(true);
    }
    if (auto waiter = std::exchange(m_stateWaiter, std::nullopt)) {
        waiter->resolve(true);
    }
}

std::optional<WebSocketError> WebSocketConnection::endError() const
{
    if (m_error) {
        return m_error;
    }
    return WebSocketError(WebSocketError::Kind::connectionFailed,
                          QStringLiteral("the connection was closed"));
}
