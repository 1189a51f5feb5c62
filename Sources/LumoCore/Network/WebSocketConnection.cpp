#include "Network/WebSocketConnection.h"

#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"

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
    // Qt holds a message until its last frame has come; without these limits a server could make it hold
    // gigabytes. Qt closes the socket with 1009 (message too big) when a message or a frame goes beyond them.
    m_socket.setMaxAllowedIncomingMessageSize(AnswerLimits::answerBytes);
    m_socket.setMaxAllowedIncomingFrameSize(AnswerLimits::answerBytes);
    // Precise timers: Qt's default may fire a limit up to 5 % early (a 60-second one a whole second early).
    m_handshakeTimer.setTimerType(Qt::PreciseTimer);
    m_idleTimer.setTimerType(Qt::PreciseTimer);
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
    connect(&m_socket, &QWebSocket::aboutToClose, this, &WebSocketConnection::onAboutToClose);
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
        throwEndError();
    }
    m_socket.sendTextMessage(text);
    // The frame is written once the socket's buffer has drained; waiting keeps one send in flight at a time.
    while (m_socket.bytesToWrite() > 0 && !m_ended) {
        Completion<bool> waiter;
        m_stateWaiter = waiter;
        co_await waiter.wait(token);
    }
    if (m_ended && !m_closedByUs) {
        throwEndError();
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
        throwEndError();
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
    if (m_connected && !m_closedByUs && !hasFailed()) {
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
    if (hasFailed()) {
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

// Qt starts the close itself when a message of the server's goes beyond the size limit; the connection is
// dropped at once rather than waiting for the server to answer the close. A server never has cause to close
// with 1009 on its own: our messages are a few kilobytes of audio each.
void WebSocketConnection::onAboutToClose()
{
    if (m_closedByUs || hasFailed() || m_socket.closeCode() != QWebSocketProtocol::CloseCodeTooMuchData) {
        return;
    }
    m_messageTooLarge = true;
    m_socket.abort();
    end();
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

void WebSocketConnection::throwEndError() const
{
    if (m_messageTooLarge) {
        throw AnswerTooLargeError(AnswerTooLargeError::Kind::webSocketMessage, AnswerLimits::answerBytes);
    }
    if (m_error) {
        throw *m_error;
    }
    throw WebSocketError(WebSocketError::Kind::connectionFailed, QStringLiteral("the connection was closed"));
}
