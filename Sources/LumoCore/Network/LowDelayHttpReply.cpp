#include "Network/LowDelayHttpReply.h"

#include "Network/LowDelayNetworkManager.h"
#include "Network/OneShotBody.h"

#include <QNetworkCookie>
#include <QNetworkCookieJar>
#include <QNetworkProxy>
#include <QSslSocket>
#include <QTcpSocket>

#include <cstring>

namespace {
// A body up to this size is copied behind the head so that the whole request is one write; a larger one
// (an upload) follows the head as it is.
constexpr qsizetype joinedBodyLimit = 64 * 1024;

// The body's bytes: shared with a OneShotBody, read whole from any other device.
QByteArray bodyBytes(QIODevice& body)
{
    if (auto* oneShot = dynamic_cast<OneShotBody*>(&body)) {
        return oneShot->readShared();
    }
    return body.readAll();
}

// The error Qt's own HTTP layer gives a reply with this status, so that callers tell statuses apart alike.
QNetworkReply::NetworkError errorForStatus(int status)
{
    switch (status) {
    case 400:
    case 418:
        return QNetworkReply::ProtocolInvalidOperationError;
    case 401:
        return QNetworkReply::AuthenticationRequiredError;
    case 403:
        return QNetworkReply::ContentAccessDenied;
    case 404:
        return QNetworkReply::ContentNotFoundError;
    case 405:
        return QNetworkReply::ContentOperationNotPermittedError;
    case 407:
        return QNetworkReply::ProxyAuthenticationRequiredError;
    case 409:
        return QNetworkReply::ContentConflictError;
    case 410:
        return QNetworkReply::ContentGoneError;
    case 500:
        return QNetworkReply::InternalServerError;
    case 501:
        return QNetworkReply::OperationNotImplementedError;
    case 503:
        return QNetworkReply::ServiceUnavailableError;
    default:
        if (status > 500) {
            return QNetworkReply::UnknownServerError;
        }
        return status >= 400 ? QNetworkReply::UnknownContentError : QNetworkReply::NoError;
    }
}

QNetworkReply::NetworkError errorForSocket(QAbstractSocket::SocketError error)
{
    switch (error) {
    case QAbstractSocket::ConnectionRefusedError:
        return QNetworkReply::ConnectionRefusedError;
    case QAbstractSocket::RemoteHostClosedError:
        return QNetworkReply::RemoteHostClosedError;
    case QAbstractSocket::HostNotFoundError:
        return QNetworkReply::HostNotFoundError;
    case QAbstractSocket::SocketTimeoutError:
        return QNetworkReply::TimeoutError;
    case QAbstractSocket::SslHandshakeFailedError:
        return QNetworkReply::SslHandshakeFailedError;
    case QAbstractSocket::NetworkError:
        return QNetworkReply::TemporaryNetworkFailureError;
    default:
        return QNetworkReply::UnknownNetworkError;
    }
}

QByteArray verbOf(QNetworkAccessManager::Operation operation, const QNetworkRequest& request)
{
    switch (operation) {
    case QNetworkAccessManager::PostOperation:
        return "POST";
    case QNetworkAccessManager::PutOperation:
        return "PUT";
    default:
        return request.attribute(QNetworkRequest::CustomVerbAttribute).toByteArray();
    }
}

bool isOwnHeader(const QByteArray& name)
{
    for (const char* own : {"Host", "Content-Length", "Connection", "Transfer-Encoding"}) {
        if (name.compare(own, Qt::CaseInsensitive) == 0) {
            return true;
        }
    }
    return false;
}
} // namespace

LowDelayHttpReply::LowDelayHttpReply(LowDelayNetworkManager& manager,
                                     QNetworkAccessManager::Operation operation,
                                     const QNetworkRequest& request, QIODevice* body, QObject* parent)
    : QNetworkReply(parent)
    , m_manager(&manager)
    , m_origin(LowDelayNetworkManager::originOf(request.url()))
{
    setRequest(request);
    setUrl(request.url());
    setOperation(operation);
    open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    m_body = bodyBytes(*body);
    m_bodySize = m_body.size();
    // The session's cookies go along as Qt's own layer sends them, so a client keeps its session either way.
    QNetworkRequest sent = request;
    if (!request.hasRawHeader("Cookie") &&
        request.attribute(QNetworkRequest::CookieLoadControlAttribute).toInt() != QNetworkRequest::Manual) {
        QByteArrayList pairs;
        for (const QNetworkCookie& cookie : manager.cookieJar()->cookiesForUrl(request.url())) {
            pairs.append(cookie.toRawForm(QNetworkCookie::NameAndValueOnly));
        }
        if (!pairs.isEmpty()) {
            sent.setRawHeader("Cookie", pairs.join("; "));
        }
    }
    m_head = head(verbOf(operation, request), sent, m_bodySize);
    m_headSize = m_head.size();
    if (m_body.size() <= joinedBodyLimit) {
        m_head += std::exchange(m_body, QByteArray());
    }
    // Signals are for the caller, who connects to them once this constructor has returned.
    QMetaObject::invokeMethod(this, &LowDelayHttpReply::start, Qt::QueuedConnection);
}

LowDelayHttpReply::~LowDelayHttpReply()
{
    releaseSocket(false);
}

QByteArray LowDelayHttpReply::head(const QByteArray& verb, const QNetworkRequest& request, qint64 bodySize)
{
    const QUrl url = request.url();
    QByteArray target = url.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty()) {
        target = "/";
    }
    if (url.hasQuery()) {
        target += '?' + url.query(QUrl::FullyEncoded).toUtf8();
    }
    QByteArray host = url.host(QUrl::FullyEncoded).toUtf8();
    if (host.contains(':')) {
        host = '[' + host + ']';
    }
    const int defaultPort = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0 ? 443 : 80;
    if (url.port(defaultPort) != defaultPort) {
        host += ':' + QByteArray::number(url.port());
    }
    QByteArray head = verb + ' ' + target + " HTTP/1.1\r\nHost: " + host + "\r\n";
    bool userAgent = false;
    for (const QByteArray& name : request.rawHeaderList()) {
        if (!isOwnHeader(name)) {
            head += name + ": " + request.rawHeader(name) + "\r\n";
            userAgent = userAgent || name.compare("User-Agent", Qt::CaseInsensitive) == 0;
        }
    }
    if (!userAgent) {
        // What Qt's own layer sends; some front ends turn away requests without one.
        head += "User-Agent: Mozilla/5.0\r\n";
    }
    head += "Connection: keep-alive\r\nContent-Length: " + QByteArray::number(bodySize) + "\r\n\r\n";
    return head;
}

void LowDelayHttpReply::start()
{
    if (isFinished()) {
        return;
    }
    m_socket = m_manager ? m_manager->takeIdleConnection(m_origin) : nullptr;
    const bool reused = m_socket != nullptr;
    if (!reused) {
        m_socket = url().scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0
                       ? static_cast<QAbstractSocket*>(new QSslSocket)
                       : new QTcpSocket;
    }
    m_socket->setParent(this);
    connect(m_socket, &QAbstractSocket::readyRead, this, &LowDelayHttpReply::onReadyRead);
    connect(m_socket, &QAbstractSocket::bytesWritten, this, &LowDelayHttpReply::onBytesWritten);
    connect(m_socket, &QAbstractSocket::errorOccurred, this, &LowDelayHttpReply::onSocketError);
    connect(m_socket, &QAbstractSocket::disconnected, this, &LowDelayHttpReply::onEndOfConnection);
    if (reused) {
        send();
        return;
    }
    connectSocket();
}

void LowDelayHttpReply::connectSocket()
{
    // Set as soon as the connection exists, so the TLS handshake goes without waits too.
    connect(m_socket, &QAbstractSocket::connected, this,
            [this] { m_socket->setSocketOption(QAbstractSocket::LowDelayOption, 1); });
    m_socket->setProxy(QNetworkProxy::NoProxy);
    const quint16 port = quint16(url().port(url().scheme() == QLatin1String("https") ? 443 : 80));
    if (auto* tls = qobject_cast<QSslSocket*>(m_socket)) {
        QSslConfiguration configuration = request().sslConfiguration();
        configuration.setAllowedNextProtocols({QSslConfiguration::NextProtocolHttp1_1});
        tls->setSslConfiguration(configuration);
        connect(tls, &QSslSocket::encrypted, this, &LowDelayHttpReply::send);
        tls->connectToHostEncrypted(url().host(), port);
        return;
    }
    connect(m_socket, &QAbstractSocket::connected, this, &LowDelayHttpReply::send);
    m_socket->connectToHost(url().host(), port);
}

void LowDelayHttpReply::send()
{
    if (m_sent || isFinished()) {
        return;
    }
    m_sent = true;
    // Handed over whole (the socket keeps a large buffer as it is) and written now.
    m_socket->write(std::exchange(m_head, QByteArray()));
    if (!m_body.isEmpty()) {
        m_socket->write(std::exchange(m_body, QByteArray()));
    }
    m_socket->flush();
}

void LowDelayHttpReply::onBytesWritten(qint64 bytes)
{
    m_written += bytes;
    Q_EMIT uploadProgress(std::clamp<qint64>(m_written - m_headSize, 0, m_bodySize), m_bodySize);
}

void LowDelayHttpReply::onReadyRead()
{
    if (isFinished() || !m_socket) {
        return;
    }
    const bool hadHead = m_reader.headComplete();
    const QByteArray body = m_reader.append(m_socket->readAll());
    if (!hadHead && m_reader.headComplete()) {
        announceHead();
    }
    if (!body.isEmpty()) {
        m_buffer.append(body);
        m_received += body.size();
        Q_EMIT readyRead();
        Q_EMIT downloadProgress(m_received, m_reader.contentLength());
    }
    switch (m_reader.state()) {
    case HttpResponseReader::State::failed:
        fail(QNetworkReply::ProtocolFailure, m_reader.problem());
        break;
    case HttpResponseReader::State::done:
        finish();
        break;
    default:
        break;
    }
}

void LowDelayHttpReply::announceHead()
{
    setAttribute(QNetworkRequest::HttpStatusCodeAttribute, m_reader.status());
    setAttribute(QNetworkRequest::HttpReasonPhraseAttribute, m_reader.reasonPhrase());
    // Repeated headers are joined, as Qt's own layer does.
    QList<QPair<QByteArray, QByteArray>> joined;
    QList<QNetworkCookie> cookies;
    for (const auto& [name, value] : m_reader.headers()) {
        const auto same = std::find_if(joined.begin(), joined.end(), [&name](const auto& header) {
            return header.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0) {
            cookies += QNetworkCookie::parseCookies(value);
        }
        if (same == joined.end()) {
            joined.append({name, value});
        } else {
            // Qt's own layer keeps cookies apart by lines: their dates hold commas.
            same->second += (name.compare("Set-Cookie", Qt::CaseInsensitive) == 0 ? "\n" : ", ") + value;
        }
    }
    for (const auto& [name, value] : std::as_const(joined)) {
        setRawHeader(name, value);
    }
    if (!cookies.isEmpty() && m_manager &&
        request().attribute(QNetworkRequest::CookieSaveControlAttribute).toInt() != QNetworkRequest::Manual) {
        m_manager->cookieJar()->setCookiesFromUrl(cookies, url());
    }
    if (const NetworkError error = errorForStatus(m_reader.status()); error != NoError) {
        setError(error, QString::fromUtf8(m_reader.reasonPhrase()));
    }
    Q_EMIT metaDataChanged();
}

void LowDelayHttpReply::onSocketError()
{
    if (isFinished() || !m_socket) {
        return;
    }
    const QAbstractSocket::SocketError error = m_socket->error();
    if (error == QAbstractSocket::RemoteHostClosedError) {
        onEndOfConnection();
        return;
    }
    fail(errorForSocket(error), m_socket->errorString());
}

// The server closed the connection: what it sent before is read, and a response that runs to the end of the
// connection is complete; anything else was cut short.
void LowDelayHttpReply::onEndOfConnection()
{
    if (isFinished() || !m_socket || !m_sent) {
        return;
    }
    if (m_socket->bytesAvailable() > 0) {
        onReadyRead();
        if (isFinished()) {
            return;
        }
    }
    m_reader.endOfConnection();
    if (m_reader.state() == HttpResponseReader::State::done) {
        finish();
        return;
    }
    fail(QNetworkReply::RemoteHostClosedError, tr("Connection closed"));
}

void LowDelayHttpReply::fail(NetworkError error, const QString& text)
{
    if (isFinished()) {
        return;
    }
    setError(error, text);
    setFinished(true);
    releaseSocket(false);
    Q_EMIT errorOccurred(error);
    Q_EMIT finished();
}

void LowDelayHttpReply::finish()
{
    setFinished(true);
    releaseSocket(m_reader.keepsConnection() && m_socket && m_socket->bytesToWrite() == 0);
    if (error() != NoError) {
        Q_EMIT errorOccurred(error());
    }
    Q_EMIT finished();
}

void LowDelayHttpReply::releaseSocket(bool reusable)
{
    if (!m_socket) {
        return;
    }
    QAbstractSocket* socket = std::exchange(m_socket, nullptr);
    socket->disconnect(this);
    if (reusable && m_manager) {
        m_manager->keepIdleConnection(m_origin, socket);
        return;
    }
    socket->abort();
    socket->setParent(nullptr);
    socket->deleteLater();
}

void LowDelayHttpReply::abort()
{
    fail(QNetworkReply::OperationCanceledError, tr("Operation canceled"));
}

qint64 LowDelayHttpReply::bytesAvailable() const
{
    return m_buffer.size() + QNetworkReply::bytesAvailable();
}

qint64 LowDelayHttpReply::readData(char* data, qint64 maxSize)
{
    if (m_buffer.isEmpty()) {
        return isFinished() ? -1 : 0;
    }
    const qsizetype count = qsizetype(std::min<qint64>(maxSize, m_buffer.size()));
    std::memcpy(data, m_buffer.constData(), size_t(count));
    m_buffer.remove(0, count);
    return count;
}

qint64 LowDelayHttpReply::writeData(const char*, qint64)
{
    return -1;
}
