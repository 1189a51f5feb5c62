#include "Platform/Wayland/SwayIpcConnection.h"

#include "Platform/Wayland/SwayIpcMessage.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScopedValueRollback>

#include <poll.h>

namespace {
constexpr quint32 eventBit = 0x80000000;
} // namespace

SwayIpcConnection::SwayIpcConnection(QString socketPath, QObject* parent)
    : QObject(parent)
    , m_socketPath(std::move(socketPath))
{
    m_answerTimer.setSingleShot(true);
    m_retryTimer.setSingleShot(true);
    m_heldTimer.setSingleShot(true);
    m_heldTimer.setInterval(heldMs);
    connect(&m_heldTimer, &QTimer::timeout, this, &SwayIpcConnection::held);
    connect(&m_answerTimer, &QTimer::timeout, this, [this] {
        fail(QStringLiteral("sway did not answer within %1 seconds").arg(answerLimitMs / 1000));
    });
    connect(&m_retryTimer, &QTimer::timeout, this, &SwayIpcConnection::open);
    connect(&m_socket, &QLocalSocket::connected, this, [this] { m_socket.write(subscription()); });
    connect(&m_socket, &QLocalSocket::readyRead, this, &SwayIpcConnection::readMessages);
    connect(&m_socket, &QLocalSocket::errorOccurred, this, [this] { fail(m_socket.errorString()); });
    connect(&m_socket, &QLocalSocket::disconnected, this,
            [this] { fail(QStringLiteral("sway closed the connection")); });
}

SwayIpcConnection::~SwayIpcConnection()
{
    m_live = false;
    m_socket.abort();
}

QByteArray SwayIpcConnection::subscription()
{
    return SwayIpcMessage::request(
        SwayIpcMessage::subscribe,
        QByteArrayLiteral(R"(["binding","bar_state_update","window","workspace"])"));
}

void SwayIpcConnection::open()
{
    if (m_live) {
        return;
    }
    m_retryTimer.stop();
    m_live = true;
    ++m_connection;
    m_received.clear();
    m_deadlines.clear();
    m_subscribed = false;
    // Connecting and the subscription's answer share one deadline: the subscription is the first question.
    expectAnswer();
    m_socket.connectToServer(m_socketPath);
}

bool SwayIpcConnection::ask(quint32 type, const QByteArray& payload)
{
    if (!m_subscribed) {
        return false;
    }
    expectAnswer();
    m_socket.write(SwayIpcMessage::request(type, payload));
    return true;
}

void SwayIpcConnection::readWaiting()
{
    if (m_reading || !m_live || m_socket.state() != QLocalSocket::ConnectedState) {
        return;
    }
    // Only when bytes are there: a wait that times out, even one of no time, is a socket error.
    pollfd waiting{int(m_socket.socketDescriptor()), POLLIN, 0};
    if (::poll(&waiting, 1, 0) == 1) {
        m_socket.waitForReadyRead(0);
    }
}

void SwayIpcConnection::readMessages()
{
    const QScopedValueRollback reading(m_reading, true);
    const quint64 connection = m_connection;
    m_received.append(m_socket.readAll());
    SwayIpcMessage::Message message;
    for (;;) {
        switch (SwayIpcMessage::take(m_received, message)) {
        case SwayIpcMessage::Taken::incomplete:
            return;
        case SwayIpcMessage::Taken::corrupt:
            fail(QStringLiteral("sway sent something that is not a message of its IPC"));
            return;
        case SwayIpcMessage::Taken::tooLarge:
            fail(QStringLiteral("sway announced a message longer than %1 MiB")
                     .arg(SwayIpcMessage::maximumPayload / (1024 * 1024)));
            return;
        case SwayIpcMessage::Taken::message:
            break;
        }
        handle(message.type, message.payload);
        // A receiver may have ended the connection, or a failure made it anew: the rest is not this one's.
        if (connection != m_connection) {
            return;
        }
    }
}

void SwayIpcConnection::handle(quint32 type, const QByteArray& payload)
{
    if (type & eventBit) {
        if (m_subscribed) {
            Q_EMIT event(type, payload);
        }
        return;
    }
    // An answer nobody asked for is no answer to anything.
    if (m_deadlines.isEmpty()) {
        return;
    }
    answerArrived();
    if (m_subscribed) {
        Q_EMIT answered(type, payload);
        return;
    }
    if (type != SwayIpcMessage::subscribe ||
        !QJsonDocument::fromJson(payload).object().value(u"success").toBool()) {
        fail(QStringLiteral("sway refused to report its events"));
        return;
    }
    m_subscribed = true;
    m_heldTimer.start();
    if (!m_keepsFailing) {
        m_problem.clear();
    }
    Q_EMIT subscribed();
}

void SwayIpcConnection::held()
{
    m_retryMs = firstRetryMs;
    m_unsettled = false;
    if (!m_keepsFailing) {
        return;
    }
    m_keepsFailing = false;
    m_problem.clear();
    Q_EMIT recovered();
}

void SwayIpcConnection::expectAnswer()
{
    m_deadlines.enqueue(QDeadlineTimer(answerLimitMs));
    if (!m_answerTimer.isActive()) {
        m_answerTimer.start(int(m_deadlines.head().remainingTime()));
    }
}

void SwayIpcConnection::answerArrived()
{
    m_deadlines.dequeue();
    m_answerTimer.stop();
    if (!m_deadlines.isEmpty()) {
        m_answerTimer.start(int(m_deadlines.head().remainingTime()));
    }
}

void SwayIpcConnection::fail(const QString& reason)
{
    if (!m_live) {
        return;
    }
    m_live = false;
    ++m_connection;
    // A subscription made again after a failure, and broken again before it held.
    if (m_subscribed && m_heldTimer.isActive() && m_unsettled) {
        m_keepsFailing = true;
    }
    m_unsettled = true;
    m_heldTimer.stop();
    m_subscribed = false;
    m_deadlines.clear();
    m_answerTimer.stop();
    m_received.clear();
    m_socket.abort();
    m_retryTimer.start(m_retryMs);
    m_retryMs = qMin(m_retryMs * 2, lastRetryMs);
    m_problem = reason;
    Q_EMIT failed(reason);
}
