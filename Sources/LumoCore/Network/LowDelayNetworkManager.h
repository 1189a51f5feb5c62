#pragma once

#include <QDeadlineTimer>
#include <QList>
#include <QNetworkAccessManager>
#include <QTimer>

class QAbstractSocket;

// A QNetworkAccessManager whose requests with a body (uploads, prompts) leave at once. Qt's own HTTP layer
// leaves Nagle's algorithm on and writes the header and the body in separate pieces, so the last piece of a
// request waits in the kernel until the peer acknowledges the first: a delayed acknowledgement (40 ms on
// Linux) on every upload, a round trip on a real network. Here such a request goes over a connection with
// TCP_NODELAY, written as one buffer (LowDelayHttpReply), over HTTP/1.1 with the connection kept for the
// next request. Everything else (GET, HEAD, and any request that a proxy must carry) is Qt's.
class LowDelayNetworkManager : public QNetworkAccessManager {
    Q_OBJECT
public:
    explicit LowDelayNetworkManager(QObject* parent = nullptr);
    ~LowDelayNetworkManager() override;

    // A connection to the origin left open by an earlier response, or none. The caller owns it.
    QAbstractSocket* takeIdleConnection(const QString& origin);
    // Keeps a connection that may carry another request. Dropped when the server closes it, sends anything
    // unasked, or when it has waited unused for a while.
    void keepIdleConnection(const QString& origin, QAbstractSocket* socket);
    qsizetype idleConnectionCount() const;

    // "scheme://host:port" of a URL, the key its connections are kept under.
    static QString originOf(const QUrl& url);

protected:
    QNetworkReply* createRequest(Operation operation, const QNetworkRequest& request,
                                 QIODevice* outgoingData) override;

private:
    struct Idle {
        QString origin;
        QAbstractSocket* socket = nullptr;
        QDeadlineTimer usableUntil;
    };

    bool goesDirect(const QUrl& url) const;
    void dropIdle(QAbstractSocket* socket);
    void dropExpired();

    QList<Idle> m_idle;
    QTimer m_sweep;
};
