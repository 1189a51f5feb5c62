#include "Network/LowDelayNetworkManager.h"

#include "Network/LowDelayHttpReply.h"

#include <QAbstractSocket>
#include <QNetworkProxyFactory>

#include <chrono>

using namespace std::chrono_literals;

namespace {
// A server closes a connection that waited too long on its own, and a request sent just as it does is lost:
// a connection is reused only while it is fresh.
constexpr auto idleLifetime = 20s;
} // namespace

LowDelayNetworkManager::LowDelayNetworkManager(QObject* parent)
    : QNetworkAccessManager(parent)
{
    m_sweep.setInterval(idleLifetime);
    connect(&m_sweep, &QTimer::timeout, this, &LowDelayNetworkManager::dropExpired);
}

LowDelayNetworkManager::~LowDelayNetworkManager()
{
    for (const Idle& idle : std::as_const(m_idle)) {
        delete idle.socket;
    }
}

QString LowDelayNetworkManager::originOf(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return scheme + QStringLiteral("://") + url.host().toLower() + u':' +
           QString::number(url.port(scheme == QLatin1String("https") ? 443 : 80));
}

QNetworkReply* LowDelayNetworkManager::createRequest(Operation operation, const QNetworkRequest& request,
                                                     QIODevice* outgoingData)
{
    const QString scheme = request.url().scheme().toLower();
    const bool withBody = outgoingData && (operation == PostOperation || operation == PutOperation ||
                                           operation == CustomOperation);
    if (!withBody || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        !goesDirect(request.url())) {
        return QNetworkAccessManager::createRequest(operation, request, outgoingData);
    }
    return new LowDelayHttpReply(*this, operation, request, outgoingData, this);
}

// Requests that a proxy carries keep Qt's way, which speaks to proxies.
bool LowDelayNetworkManager::goesDirect(const QUrl& url) const
{
    const QNetworkProxy own = proxy();
    if (own.type() != QNetworkProxy::DefaultProxy) {
        return own.type() == QNetworkProxy::NoProxy;
    }
    const QNetworkProxyQuery query(url);
    const QList<QNetworkProxy> proxies =
        proxyFactory() ? proxyFactory()->queryProxy(query) : QNetworkProxyFactory::proxyForQuery(query);
    return proxies.isEmpty() || proxies.constFirst().type() == QNetworkProxy::NoProxy;
}

QAbstractSocket* LowDelayNetworkManager::takeIdleConnection(const QString& origin)
{
    dropExpired();
    for (qsizetype index = 0; index < m_idle.size(); ++index) {
        if (m_idle.at(index).origin == origin) {
            QAbstractSocket* socket = m_idle.takeAt(index).socket;
            socket->disconnect(this);
            socket->setParent(nullptr);
            return socket;
        }
    }
    return nullptr;
}

void LowDelayNetworkManager::keepIdleConnection(const QString& origin, QAbstractSocket* socket)
{
    socket->setParent(this);
    // Anything the server does to an idle connection (closing it, or sending what nobody asked for) ends it.
    connect(socket, &QAbstractSocket::readyRead, this, [this, socket] { dropIdle(socket); });
    connect(socket, &QAbstractSocket::disconnected, this, [this, socket] { dropIdle(socket); });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket] { dropIdle(socket); });
    m_idle.append(Idle{origin, socket, QDeadlineTimer(idleLifetime)});
    if (!m_sweep.isActive()) {
        m_sweep.start();
    }
}

qsizetype LowDelayNetworkManager::idleConnectionCount() const
{
    return m_idle.size();
}

void LowDelayNetworkManager::dropIdle(QAbstractSocket* socket)
{
    const qsizetype index = std::find_if(m_idle.cbegin(), m_idle.cend(),
                                         [socket](const Idle& idle) { return idle.socket == socket; }) -
                            m_idle.cbegin();
    if (index == m_idle.size()) {
        return;
    }
    m_idle.removeAt(index);
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

void LowDelayNetworkManager::dropExpired()
{
    QList<QAbstractSocket*> expired;
    for (const Idle& idle : std::as_const(m_idle)) {
        if (idle.usableUntil.hasExpired() || idle.socket->state() != QAbstractSocket::ConnectedState) {
            expired.append(idle.socket);
        }
    }
    for (QAbstractSocket* socket : std::as_const(expired)) {
        dropIdle(socket);
    }
    if (m_idle.isEmpty()) {
        m_sweep.stop();
    }
}
