#include "HttpTestServer.h"

#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <utility>

#include <sys/socket.h>

QByteArray RecordedRequest::header(const QByteArray& name) const
{
    const QByteArray wanted = name.toLower();
    for (const auto& [key, value] : headers) {
        if (key == wanted) {
            return value;
        }
    }
    return {};
}

ScriptedResponse ScriptedResponse::json(int status, const QByteArray& body)
{
    ScriptedResponse response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}};
    response.body = body;
    return response;
}

namespace {
const char kBuffer[] = "lumoRequestBuffer";

// Parses one complete request from the front of `buffer`; returns false while more bytes are needed.
bool parseRequest(QByteArray& buffer, RecordedRequest& request)
{
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0) {
        return false;
    }
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
    request.method = requestLine.value(0);
    const QUrl target(QString::fromUtf8("http://localhost" + requestLine.value(1)));
    request.path = target.path();
    request.query = QUrlQuery(target);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0) {
            request.headers.append(
                {lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed()});
        }
    }
    qsizetype position = headerEnd + 4;
    if (request.header("transfer-encoding").toLower() == "chunked") {
        QByteArray body;
        for (;;) {
            const qsizetype lineEnd = buffer.indexOf("\r\n", position);
            if (lineEnd < 0) {
                return false;
            }
            bool ok = false;
            const qsizetype size = buffer.mid(position, lineEnd - position).trimmed().toLongLong(&ok, 16);
            if (!ok) {
                return false;
            }
            if (buffer.size() < lineEnd + 2 + size + 2) {
                return false;
            }
            body.append(buffer.mid(lineEnd + 2, size));
            position = lineEnd + 2 + size + 2;
            if (size == 0) {
                break;
            }
        }
        request.body = body;
    } else {
        const qsizetype length = request.header("content-length").toLongLong();
        if (buffer.size() < position + length) {
            return false;
        }
        request.body = buffer.mid(position, length);
        position += length;
    }
    buffer.remove(0, position);
    return true;
}

// A zero linger time makes the close send RST instead of FIN, as a server that crashed or a middlebox that
// dropped the connection does.
void resetConnection(QTcpSocket* socket)
{
    const linger immediately{1, 0};
    setsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, &immediately, sizeof immediately);
    socket->abort();
}

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 429:
        return "Too Many Requests";
    case 500:
        return "Internal Server Error";
    case 503:
        return "Service Unavailable";
    default:
        return "Status";
    }
}

constexpr qint64 endlessCap = qint64(256) << 20;

// Keeps a few pieces ahead of the client, so the server never holds more than that however long it goes on.
void pourEndlessly(QTcpSocket* socket, const QByteArray& piece)
{
    auto poured = std::make_shared<qint64>(0);
    const auto refill = [socket, piece, poured] {
        while (socket->bytesToWrite() < 4 * piece.size() && *poured < endlessCap) {
            socket->write(piece);
            *poured += piece.size();
        }
    };
    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, refill);
    refill();
}
} // namespace

HttpTestServer::HttpTestServer(QObject* parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
    if (!m_server.listen(QHostAddress::LocalHost, 0)) {
        qFatal("loopback HTTP server cannot listen: %s", qPrintable(m_server.errorString()));
    }
}

QUrl HttpTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()));
}

void HttpTestServer::enqueue(ScriptedResponse response)
{
    m_queue.push_back(std::move(response));
}

void HttpTestServer::setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler)
{
    m_handler = std::move(handler);
}

bool HttpTestServer::waitForRequests(int count, int timeoutMs)
{
    return QTest::qWaitFor([&] { return m_requests.size() >= count; }, timeoutMs);
}

int HttpTestServer::openConnections() const
{
    int open = 0;
    for (const QTcpSocket* socket : findChildren<QTcpSocket*>()) {
        open += socket->state() == QAbstractSocket::ConnectedState ? 1 : 0;
    }
    return open;
}

void HttpTestServer::releaseHeld()
{
    for (const auto& held : std::exchange(m_held, {})) {
        QTimer::singleShot(held.second.delayMs, this, [this, held] { respond(held.first, held.second); });
    }
}

void HttpTestServer::onNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray buffer = socket->property(kBuffer).toByteArray() + socket->readAll();
    RecordedRequest request;
    while (parseRequest(buffer, request)) {
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        const ScriptedResponse response = responseFor(request);
        if (response.resetAfterRequest) {
            resetConnection(socket);
            return;
        }
        if (response.held) {
            m_held.append({QPointer<QTcpSocket>(socket), response});
        } else if (!response.stall) {
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(response.delayMs, this, [this, guard, response] { respond(guard, response); });
        }
        request = RecordedRequest();
    }
    socket->setProperty(kBuffer, buffer);
}

ScriptedResponse HttpTestServer::responseFor(const RecordedRequest& request)
{
    if (!m_queue.empty()) {
        ScriptedResponse next = std::move(m_queue.front());
        m_queue.pop_front();
        return next;
    }
    if (m_handler) {
        return m_handler(request);
    }
    return m_default;
}

void HttpTestServer::respond(QPointer<QTcpSocket> socket, const ScriptedResponse& response)
{
    if (!socket || socket->state() != QAbstractSocket::ConnectedState) {
        return;
    }
    QByteArray head =
        "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (response.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (!response.omitContentLength && !response.closeMidBody && !response.endless) {
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    head += "Connection: close\r\n\r\n";
    socket->write(head);

    if (response.closeMidBody) {
        socket->write(response.body.left(response.body.size() / 2));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
    auto frame = [chunked = response.chunked](const QByteArray& piece) {
        return chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
    };
    if (response.endless) {
        pourEndlessly(socket, frame(response.body));
        return;
    }
    if (response.dripBytes <= 0) {
        if (!response.body.isEmpty()) {
            socket->write(frame(response.body));
        }
        if (response.chunked) {
            socket->write("0\r\n\r\n");
        }
        socket->disconnectFromHost();
        return;
    }
    auto offset = std::make_shared<qsizetype>(0);
    auto timer = new QTimer(socket);
    connect(timer, &QTimer::timeout, socket, [socket, timer, offset, response, frame] {
        if (*offset >= response.body.size()) {
            timer->stop();
            if (response.chunked) {
                socket->write("0\r\n\r\n");
            }
            socket->disconnectFromHost();
            return;
        }
        socket->write(frame(response.body.mid(*offset, response.dripBytes)));
        *offset += response.dripBytes;
    });
    timer->start(response.dripIntervalMs);
}
