// The network manager that carries uploads and prompts: a request with a body goes over a connection without
// Nagle's waits that is kept for the next request, and comes back as Qt's own replies do. Against the
// loopback HTTP server; the HttpClient contract over it is tst_HttpClient's.
#include "AsyncTest.h"
#include "HttpTestServer.h"
#include "Network/HttpClient.h"
#include "Network/LowDelayNetworkManager.h"
#include "Network/SharedNetworkManager.h"
#include "TestWait.h"

#include <QAbstractSocket>
#include <QNetworkReply>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using namespace std::chrono_literals;

namespace {
HttpRequest post(const QUrl& url, const QByteArray& body)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.body = body;
    request.timeout = 30s;
    request.setHeader("Content-Type", "application/octet-stream");
    return request;
}

LowDelayNetworkManager& manager()
{
    return static_cast<LowDelayNetworkManager&>(sharedNetworkManager());
}

// A server that keeps its connections, as providers do: it reads each request by its Content-Length and
// answers "ok" on the same connection.
class KeepAliveServer : public QObject {
public:
    KeepAliveServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = m_server.nextPendingConnection();
            ++connections;
            auto buffer = std::make_shared<QByteArray>();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                for (;;) {
                    const qsizetype headEnd = buffer->indexOf("\r\n\r\n");
                    if (headEnd < 0) {
                        return;
                    }
                    const QByteArray head = buffer->left(headEnd).toLower();
                    const qsizetype at = head.indexOf("content-length:");
                    const qsizetype length =
                        at < 0 ? 0 : head.mid(at + 15).split('\r').value(0).trimmed().toLongLong();
                    if (buffer->size() < headEnd + 4 + length) {
                        return;
                    }
                    bodies.append(buffer->mid(headEnd + 4, length));
                    buffer->remove(0, headEnd + 4 + length);
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                }
            });
        });
    }

    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1/v1/x").arg(m_server.serverPort())); }

    int connections = 0;
    QList<QByteArray> bodies;

private:
    QTcpServer m_server;
};
} // namespace

class LowDelayNetworkManagerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Small and large bodies alike arrive whole; the connection has TCP_NODELAY and serves the next request.
    void requestsShareOneLowDelayConnection()
    {
        KeepAliveServer server;
        const QByteArray small(200, 's');
        const QByteArray large(300 * 1024, 'L');
        for (const QByteArray& body : {small, large, small}) {
            const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.url(), body)));
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->body, QByteArray("ok"));
            QCOMPARE(server.bodies.constLast(), body);
        }
        QCOMPARE(server.bodies.size(), 3);
        QCOMPARE(server.connections, 1);

        QAbstractSocket* kept = manager().takeIdleConnection(LowDelayNetworkManager::originOf(server.url()));
        QVERIFY(kept);
        QCOMPARE(kept->socketOption(QAbstractSocket::LowDelayOption).toInt(), 1);
        delete kept;
    }

    // A connection the server closed while it waited is not used again: the next request opens another.
    void aConnectionClosedWhileIdleIsDropped()
    {
        QTcpServer raw;
        QVERIFY(raw.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> connections;
        connect(&raw, &QTcpServer::newConnection, this, [&] {
            QTcpSocket* socket = raw.nextPendingConnection();
            connections.append(socket);
            connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                if (socket->readAll().endsWith("body")) {
                    socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
                }
            });
        });
        const QUrl url(QStringLiteral("http://127.0.0.1:%1/x").arg(raw.serverPort()));
        QVERIFY(awaitOutcome(HttpClient::shared().send(post(url, "body"))).succeeded());
        QCOMPARE(manager().idleConnectionCount(), 1);
        connections.constFirst()->disconnectFromHost();
        QTRY_COMPARE_WITH_TIMEOUT(manager().idleConnectionCount(), 0, TestWait::limitMs());

        const auto again = awaitOutcome(HttpClient::shared().send(post(url, "body")));
        QVERIFY2(again.succeeded(), qPrintable(again.errorText()));
        QCOMPARE(connections.size(), 2);
    }

    // The reply reads as Qt's do: status, reason and headers, the error Qt gives the status, and the body;
    // a body that runs to the end of the connection leaves nothing to keep.
    void repliesReadAsQtsOwn()
    {
        HttpTestServer server;
        ScriptedResponse response = ScriptedResponse::json(404, "gone away");
        response.omitContentLength = true;
        response.headers.append(qMakePair(QByteArray("X-Seen"), QByteArray("one")));
        response.headers.append(qMakePair(QByteArray("X-Seen"), QByteArray("two")));
        server.enqueue(response);
        QNetworkRequest request(server.baseUrl());
        request.setHeader(QNetworkRequest::ContentTypeHeader, "text/plain");
        QNetworkReply* reply = manager().post(request, QByteArray("hello"));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        QVERIFY(finished.wait(TestWait::limitMs()));
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        QCOMPARE(reply->error(), QNetworkReply::ContentNotFoundError);
        QCOMPARE(reply->rawHeader("x-seen"), QByteArray("one, two"));
        QCOMPARE(reply->header(QNetworkRequest::ContentTypeHeader).toString(),
                 QStringLiteral("application/json"));
        QCOMPARE(reply->readAll(), QByteArray("gone away"));
        QCOMPARE(server.requests().constFirst().body, QByteArray("hello"));
        QCOMPARE(manager().idleConnectionCount(), 0);
        reply->deleteLater();
    }

    // Aborting ends the reply at once, as cancelled, and the connection with it.
    void abortEndsTheReplyAndTheConnection()
    {
        HttpTestServer server;
        ScriptedResponse stalled;
        stalled.stall = true;
        server.enqueue(stalled);
        QNetworkReply* reply = manager().post(QNetworkRequest(server.baseUrl()), QByteArray("x"));
        QVERIFY(server.waitForRequests(1, TestWait::limitMs()));
        QSignalSpy finished(reply, &QNetworkReply::finished);
        reply->abort();
        QCOMPARE(finished.size(), 1);
        QCOMPARE(reply->error(), QNetworkReply::OperationCanceledError);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, TestWait::limitMs());
        QCOMPARE(manager().idleConnectionCount(), 0);
        reply->deleteLater();
    }
};

QTEST_GUILESS_MAIN(LowDelayNetworkManagerTest)
#include "tst_LowDelayNetworkManager.moc"
