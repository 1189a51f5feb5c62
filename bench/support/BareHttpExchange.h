#pragma once

#include <QByteArray>
#include <QUrl>

#include <optional>

// The barest client for a baseline: a blocking socket with TCP_NODELAY to a loopback HTTP/1.1 server, kept
// open between requests, each request written in one call and its answer read by its Content-Length. What a
// request costs over it is what the server and the kernel cost.
class BareHttpExchange {
public:
    explicit BareHttpExchange(const QUrl& server);
    ~BareHttpExchange();
    BareHttpExchange(const BareHttpExchange&) = delete;
    BareHttpExchange& operator=(const BareHttpExchange&) = delete;

    // POSTs `body` to `path`; the answer's body, or none when the exchange failed.
    std::optional<QByteArray> post(const QByteArray& path, const QByteArray& contentType,
                                   const QByteArray& body);

private:
    bool connectIfNeeded();
    void closeConnection();

    QUrl m_server;
    int m_socket = -1;
};
