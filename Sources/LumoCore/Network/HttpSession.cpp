#include "Network/HttpSession.h"

#include "Network/CurlMulti.h"

#include <QCoreApplication>
#include <QList>
#include <QThread>

#include <curl/curl.h>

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
    static const CURLcode initialised = curl_global_init(CURL_GLOBAL_DEFAULT);
    if (initialised != CURLE_OK || !(m_share = curl_share_init())) {
        qFatal("libcurl cannot be initialised");
    }
    for (const curl_lock_data shared :
         {CURL_LOCK_DATA_COOKIE, CURL_LOCK_DATA_SSL_SESSION, CURL_LOCK_DATA_DNS}) {
        curl_share_setopt(m_share, CURLSHOPT_SHARE, shared);
    }
    liveSessions().append(this);
}

HttpSession::~HttpSession()
{
    liveSessions().removeOne(this);
    // The multis end their transfers and let go of the share before it goes.
    qDeleteAll(findChildren<CurlMulti*>(Qt::FindDirectChildrenOnly));
    curl_share_cleanup(m_share);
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
