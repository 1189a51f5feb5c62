#pragma once

#include "Network/CurlHandlePool.h"

#include <QObject>
#include <QPointer>

class CurlMulti;
class CurlTransfer;

// What one HttpClient's requests share: kept connections (a CurlMulti), the easy handles of finished
// requests, and the session's cookies, TLS sessions and name look-ups (a libcurl share handle), all in
// memory. Main thread only.
class HttpSession : public QObject {
    Q_OBJECT
public:
    explicit HttpSession(QObject* parent = nullptr);
    ~HttpSession() override;

    void start(CurlTransfer& transfer);
    // None when libcurl could not be loaded: the session cannot send anything.
    void* share() const { return m_share; }

    // The easy handles of the session's requests.
    CurlHandlePool& handles() { return m_handles; }

    // Closes the connections kept for later requests; those carrying a request finish it first, and the
    // next request opens a new one. Cookies and TLS sessions stay.
    void dropKeptConnections();
    // The same for every session of the process: after the machine slept, a kept connection is likely dead
    // at the far end, and on a clock that stopped meanwhile it still looks fresh.
    static void dropEveryKeptConnection();

private:
    void* m_share = nullptr;
    QPointer<CurlMulti> m_current;
    CurlHandlePool m_handles;
};
