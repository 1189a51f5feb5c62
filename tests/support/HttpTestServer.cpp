#include "HttpTestServer.h"

#include <QSslServer>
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
const char kConnection[] = "lumoConnection";
const char kIdleClose[] = "lumoIdleClose";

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
    // A proxy is asked in absolute form ("POST http://host/path HTTP/1.1"), a server by the path alone.
    const QByteArray requestTarget = requestLine.value(1);
    const QUrl target(QString::fromUtf8(requestTarget.startsWith('/') ? "http://localhost" + requestTarget
                                                                      : requestTarget));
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

// Closes the connection after an answer, or keeps it for the next request (closing it later when asked).
void endAnswer(QTcpSocket* socket, const ScriptedResponse& response)
{
    if (!response.keepConnection) {
        socket->disconnectFromHost();
        return;
    }
    if (response.closeKeptAfterMs >= 0) {
        auto* idleClose = new QTimer(socket);
        idleClose->setObjectName(QLatin1String(kIdleClose));
        idleClose->setSingleShot(true);
        QObject::connect(idleClose, &QTimer::timeout, socket, [socket] { socket->disconnectFromHost(); });
        idleClose->start(response.closeKeptAfterMs);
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
    , m_server(std::make_unique<QTcpServer>())
{
    connect(m_server.get(), &QTcpServer::newConnection, this, &HttpTestServer::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("loopback HTTP server cannot listen: %s", qPrintable(m_server->errorString()));
    }
}

HttpTestServer::HttpTestServer(const QSslConfiguration& tls, QObject* parent)
    : QObject(parent)
    , m_tls(true)
{
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(tls);
    m_server = std::move(server);
    // A TLS connection is handed over once its handshake is done.
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, &HttpTestServer::onNewConnection);
    if (!m_server->listen(QHostAddress::LocalHost, 0)) {
        qFatal("loopback HTTPS server cannot listen: %s", qPrintable(m_server->errorString()));
    }
}

HttpTestServer::~HttpTestServer() = default;

quint16 HttpTestServer::port() const
{
    return m_server->serverPort();
}

QUrl HttpTestServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2")
                    .arg(m_tls ? QStringLiteral("https") : QStringLiteral("http"))
                    .arg(m_server->serverPort()));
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
    while (QTcpSocket* socket = m_server->nextPendingConnection()) {
        socket->setParent(this);
        socket->setProperty(kConnection, ++m_accepted);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadyRead(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
}

void HttpTestServer::onReadyRead(QTcpSocket* socket)
{
    QByteArray buffer = socket->property(kBuffer).toByteArray() + socket->readAll();
    if (auto* idleClose = socket->findChild<QTimer*>(QLatin1String(kIdleClose))) {
        idleClose->stop();
    }
    RecordedRequest request;
    while (parseRequest(buffer, request)) {
        request.connection = socket->property(kConnection).toInt();
        m_requests.append(request);
        Q_EMIT requestReceived(request);
        const ScriptedResponse response = responseFor(request);
        if (response.resetAfterRequest) {
            resetConnection(socket);
            return;
        }
        if (response.closeAfterRequest) {
            socket->disconnectFromHost();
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
    if (!response.rawAnswer.isNull()) {
        socket->write(response.rawAnswer);
        socket->disconnectFromHost();
        return;
    }
    QByteArray head;
    for (const int interim : response.interimStatuses) {
        head += "HTTP/1.1 " + QByteArray::number(interim) + ' ' + reasonPhrase(interim) + "\r\n\r\n";
    }
    head += "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reasonPhrase(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers) {
        head += name + ": " + value + "\r\n";
    }
    if (response.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else if (!response.omitContentLength && !response.closeMidBody && !response.endless) {
        head += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\n";
    }
    head += response.keepConnection ? "\r\n" : "Connection: close\r\n\r\n";
    socket->write(head);

    auto frame = [chunked = response.chunked](const QByteArray& piece) {
        return chunked ? QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n" : piece;
    };
    if (response.closeMidBody) {
        socket->write(frame(response.body.left(response.body.size() / 2)));
        socket->flush();
        socket->disconnectFromHost();
        return;
    }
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
        socket->write(response.afterAnswer);
        endAnswer(socket, response);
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
            endAnswer(socket, response);
            return;
        }
        socket->write(frame(response.body.mid(*offset, response.dripBytes)));
        *offset += response.dripBytes;
    });
    timer->start(response.dripIntervalMs);
}
