#include "Network/HttpSession.h"

#include "Network/CurlFunctions.h"
#include "Network/CurlMulti.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>

namespace {
QList<HttpSession*>& liveSessions()
{
    static QList<HttpSession*> sessions;
    return sessions;
}
} // namespace

HttpSession::HttpSession(QObject* parent)
    : QObject(parent)
{
    Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread());
    const CurlFunctions& curl = curlFunctions();
    // Without libcurl the session has no share, and each of its requests fails saying so.
    if (!curl.loaded || !(m_share = curl.shareInit())) {
        return;
    }
    for (const curl_lock_data shared :
         {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS}) {
        curl.shareSetopt(m_share, CURLSHOPT_SHARE, shared);
    }
    liveSessions().append(this);
}

HttpSession::~HttpSession()
{
    liveSessions().removeOne(this);
    // The multis end their transfers and let go of the share before it goes.
    qDeleteAll(findChildren<CurlMulti*>(Qt::FindDirectChildrenOnly));
    m_handles.clear();
    if (m_share) {
        curlFunctions().shareCleanup(m_share);
    }
}

void HttpSession::start(CurlTransfer& transfer)
{
    if (!m_current) {
        m_current = new CurlMulti(this);
    }
    m_current->start(transfer);
}

void HttpSession::dropKeptConnections()
{
    if (m_current) {
        m_current->retire();
        m_current.clear();
    }
}

void HttpSession::dropEveryKeptConnection()
{
    for (HttpSession* session : std::as_const(liveSessions())) {
        session->dropKeptConnections();
    }
}
