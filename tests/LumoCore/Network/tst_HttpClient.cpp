#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "CoarseTimerTrap.h"
#include "HttpTestServer.h"
#include "Network/HttpClient.h"
#include "TestCertificates.h"
#include "TestWait.h"

#include <QCoreApplication>
#include <QProcess>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {
HttpRequest post(const QUrl& url, QByteArray body)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.body = std::move(body);
    request.setHeader("Content-Type", "application/octet-stream");
    request.setHeader("Authorization", "Bearer secret");
    return request;
}

QUrl at(const HttpTestServer& server, const QString& path)
{
    QUrl url = server.baseUrl();
    url.setPath(path);
    return url;
}

// Sets an environment variable for one test and puts the old value back.
class ScopedEnvironment {
public:
    ScopedEnvironment(const char* name, const QByteArray& value)
        : m_name(name)
        , m_had(qEnvironmentVariableIsSet(name))
        , m_old(qgetenv(name))
    {
        if (value.isNull()) {
            qunsetenv(name);
        } else {
            qputenv(name, value);
        }
    }
    ~ScopedEnvironment()
    {
        if (m_had) {
            qputenv(m_name, m_old);
        } else {
            qunsetenv(m_name);
        }
    }

private:
    const char* m_name;
    bool m_had;
    QByteArray m_old;
};

// This process's own sockets whose far end is the loopback port `port`: the client's side of the
// connections to a server of the test.
QList<int> clientSocketsTo(quint16 port)
{
    QList<int> sockets;
    for (int descriptor = 0; descriptor < 1024; ++descriptor) {
        sockaddr_in peer{};
        socklen_t length = sizeof peer;
        if (getpeername(descriptor, reinterpret_cast<sockaddr*>(&peer), &length) == 0 &&
            peer.sin_family == AF_INET && ntohs(peer.sin_port) == port) {
            sockets.append(descriptor);
        }
    }
    return sockets;
}

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

ScriptedResponse kept(const QByteArray& body)
{
    ScriptedResponse response = ScriptedResponse::json(200, body);
    response.keepConnection = true;
    return response;
}

HttpRequest withHeader(HttpRequest request, const QByteArray& name, const QByteArray& value)
{
    request.setHeader(name, value);
    return request;
}

HttpRequest ofMethod(const QByteArray& method, QByteArray body = {})
{
    HttpRequest request;
    request.method = method;
    request.body = std::move(body);
    return request;
}

// Counts the socket notifications the event loop hands out while it lives.
class SocketWakeUps : public QObject {
public:
    SocketWakeUps() { QCoreApplication::instance()->installEventFilter(this); }
    int count() const { return m_count; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        m_count += event->type() == QEvent::SockAct ? 1 : 0;
        return QObject::eventFilter(watched, event);
    }

private:
    int m_count = 0;
};
} // namespace

class HttpClientTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyStatusIsAResponseWithItsBody_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QString>("errorText");
        QTest::newRow("200") << 200 << QByteArray(R"({"text":"hi"})") << true << R"({"text":"hi"})";
        QTest::newRow("299") << 299 << QByteArray("x") << true << "x";
        QTest::newRow("300 without location") << 300 << QByteArray("m") << false << "m";
        QTest::newRow("401 json") << 401 << QByteArray(R"({"error":{"message":"bad key"}})") << false
                                  << R"({"error":{"message":"bad key"}})";
        QTest::newRow("404") << 404 << QByteArray("nope") << false << "nope";
        QTest::newRow("429") << 429 << QByteArray("slow down") << false << "slow down";
        QTest::newRow("500 not utf-8")
            << 500 << QByteArray("\xff\xfe\x80\x81\xc3", 5) << false << "<5 bytes>";
        QTest::newRow("503 empty") << 503 << QByteArray() << false << "";
    }
    void everyStatusIsAResponseWithItsBody()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, success);
        QFETCH(QString, errorText);
        HttpTestServer server;
        ScriptedResponse scripted = ScriptedResponse::json(status, body);
        if (status == 401) {
            scripted.headers.append(qMakePair(QByteArray("WWW-Authenticate"), QByteArray("Bearer")));
        }
        server.enqueue(scripted);

        const auto outcome = awaitOutcome(HttpClient::shared().send(post(at(server, "/v1/x"), "payload")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->status, status);
        QCOMPARE(outcome.value->body, body);
        QCOMPARE(outcome.value->isSuccess(), success);
        QCOMPARE(outcome.value->bodyTextForError(), errorText);
        QCOMPARE(outcome.value->header("content-type"), QByteArray("application/json"));
        QCOMPARE(server.requests().size(), 1);
    }

    void sendsMethodHeadersAndBodyAsGiven()
    {
        HttpTestServer server;
        const QByteArray body(100000, 'a');
        const auto outcome = awaitOutcome(HttpClient::shared().send(post(at(server, "/upload"), body)));
        QVERIFY(outcome.succeeded());
        const RecordedRequest& request = server.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QStringLiteral("/upload"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer secret"));
        QCOMPARE(request.header("content-type"), QByteArray("application/octet-stream"));
        QCOMPARE(request.body, body);
    }

    // An upload body is as large as the recording: each request must let go of it once it has ended, however
    // it ended, or every dictation keeps its audio for the life of the process.
    void anEndedRequestLetsGoOfItsBody_data()
    {
        QTest::addColumn<bool>("answered");
        QTest::newRow("answered") << true;
        QTest::newRow("connection reset") << false;
    }
    void anEndedRequestLetsGoOfItsBody()
    {
        QFETCH(bool, answered);
        HttpTestServer server;
        ScriptedResponse reset;
        reset.resetAfterRequest = true;
        server.enqueue(answered ? ScriptedResponse::json(200, "{}") : reset);
        const QByteArray body(100000, 'a');
        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), body)));
        QCOMPARE(outcome.succeeded(), answered);
        // The reply goes with deleteLater, on the event loop's next turn.
        QTRY_VERIFY(body.isDetached());
    }

    void headersWithLineBreaksAreNeverSent_data()
    {
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("value");
        QTest::newRow("LF in value") << QByteArray("x-api-key") << QByteArray("abc\nX-Evil: 1");
        QTest::newRow("CR in value") << QByteArray("x-api-key") << QByteArray("abc\rdef");
        QTest::newRow("NUL in value") << QByteArray("x-api-key") << QByteArray("abc\0def", 7);
        QTest::newRow("LF in name") << QByteArray("x-api\n-key") << QByteArray("abc");
        QTest::newRow("colon in name") << QByteArray("x:y") << QByteArray("abc");
    }
    void headersWithLineBreaksAreNeverSent()
    {
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, value);
        HttpTestServer server;
        HttpRequest request;
        request.url = server.baseUrl();
        request.headers.append(qMakePair(name, value));
        const auto outcome = awaitOutcome(HttpClient::shared().send(request));
        QCOMPARE(outcome.errorAs<TransportError>().value().kind(), TransportError::Kind::invalidHeader);
        QVERIFY(!outcome.errorText().contains("abc"));
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
    }

    void aStallEndsByTimeOutOrCancelToldApart_data()
    {
        QTest::addColumn<bool>("cancel");
        QTest::newRow("time-out") << false;
        QTest::newRow("cancel") << true;
    }
    void aStallEndsByTimeOutOrCancelToldApart()
    {
        QFETCH(bool, cancel);
        HttpTestServer server;
        ScriptedResponse stall;
        stall.stall = true;
        server.enqueue(stall);
        HttpRequest request = post(at(server, "/stall"), "x");
        request.timeout = cancel ? 600s : 300ms;
        CancellationToken token;
        if (cancel) {
            connect(&server, &HttpTestServer::requestReceived, this, [token] { token.cancel(); });
        }
        const auto outcome = awaitOutcome(HttpClient::shared().send(request, token));
        QVERIFY(!outcome.succeeded());
        if (cancel) {
            QVERIFY(outcome.errorAs<CancellationError>());
        } else {
            QCOMPARE(outcome.errorAs<TransportError>().value().kind(), TransportError::Kind::timedOut);
        }
        QTRY_COMPARE(server.openConnections(), 0);
    }

    void alreadyCancelledSendsNothing()
    {
        HttpTestServer server;
        CancellationToken token;
        token.cancel();
        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "x"), token));
        QVERIFY(outcome.errorAs<CancellationError>());
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
    }

    void theTimeOutCountsSilenceNotTheWholeExchange()
    {
        // Measuring silence needs the clock: the pieces come thirty times closer together than the time-out,
        // so only a stall of the whole machine for seconds could make a gap look like silence, while the
        // exchange as a whole outlasts the time-out.
        HttpTestServer server;
        ScriptedResponse drip = ScriptedResponse::json(200, QByteArray(35, 'd'));
        drip.dripBytes = 1;
        drip.dripIntervalMs = 100;
        server.enqueue(drip);
        server.enqueue(drip);
        HttpRequest request = post(server.baseUrl(), "x");
        request.timeout = 3000ms;
        const auto slowButAlive = awaitOutcome(HttpClient::shared().send(request));
        QVERIFY2(slowButAlive.succeeded(), qPrintable(slowButAlive.errorText()));
        QCOMPARE(slowButAlive.value->body, QByteArray(35, 'd'));

        request.totalTimeout = 400ms;
        const auto bounded = awaitOutcome(HttpClient::shared().send(request));
        QCOMPARE(bounded.errorAs<TransportError>().value().kind(), TransportError::Kind::timedOut);
    }

    // A limit must never cut a request short: Qt's default timers may fire up to 5 % early.
    void aLimitNeverEndsARequestEarly_data()
    {
        QTest::addColumn<bool>("wholeExchange");
        QTest::newRow("silence") << false;
        QTest::newRow("whole exchange") << true;
    }
    void aLimitNeverEndsARequestEarly()
    {
        QFETCH(bool, wholeExchange);
        HttpTestServer server;
        ScriptedResponse stall;
        stall.stall = true;
        server.enqueue(stall);
        HttpRequest request = post(server.baseUrl(), "x");
        request.timeout = wholeExchange ? 600s : 3s;
        if (wholeExchange) {
            request.totalTimeout = 3s;
        }
        const QElapsedTimer clock = CoarseTimerTrap::startJustAfterAWholeSecond();
        const auto outcome = awaitOutcome(HttpClient::shared().send(request));
        const qint64 elapsed = clock.elapsed();
        QCOMPARE(outcome.errorAs<TransportError>().value().kind(), TransportError::Kind::timedOut);
        QVERIFY2(elapsed >= 3000, qPrintable(QStringLiteral("a 3 s limit ended after %1 ms").arg(elapsed)));
    }

    // The body is counted as it arrives, whatever the status: one that goes past the request's limit is cut
    // off there, so an endless answer never grows memory.
    void anAnswerEndsAtItsSizeLimit_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bodyBytes");
        QTest::addColumn<bool>("chunked");
        QTest::addColumn<bool>("endless");
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("at the limit") << 200 << 1000 << false << false << qint64(1000) << false;
        QTest::newRow("one byte over") << 200 << 1001 << false << false << qint64(1000) << true;
        QTest::newRow("an error page over") << 500 << 1001 << false << false << qint64(1000) << true;
        QTest::newRow("over, in chunks") << 200 << 1001 << true << false << qint64(1000) << true;
        QTest::newRow("endless, in chunks")
            << 200 << 65536 << true << true << AnswerLimits::answerBytes << true;
        QTest::newRow("endless, until the connection closes")
            << 200 << 65536 << false << true << AnswerLimits::answerBytes << true;
    }
    void anAnswerEndsAtItsSizeLimit()
    {
        QFETCH(int, status);
        QFETCH(int, bodyBytes);
        QFETCH(bool, chunked);
        QFETCH(bool, endless);
        QFETCH(qint64, limit);
        QFETCH(bool, tooLarge);
        HttpTestServer server;
        ScriptedResponse answer = ScriptedResponse::json(status, QByteArray(bodyBytes, 'a'));
        answer.chunked = chunked;
        answer.endless = endless;
        server.enqueue(answer);
        HttpRequest request = post(server.baseUrl(), "x");
        if (limit != AnswerLimits::answerBytes) {
            request.maximumBodyBytes = limit;
        }
        const auto outcome = awaitOutcome(HttpClient::shared().send(request));
        if (!tooLarge) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->body.size(), bodyBytes);
            return;
        }
        const std::optional<AnswerTooLargeError> error = outcome.errorAs<AnswerTooLargeError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(error->kind(), AnswerTooLargeError::Kind::httpBody);
        QCOMPARE(error->limit(), limit);
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, TestWait::limitMs());
    }

    void failuresWithoutAResponseAreTransportErrors()
    {
        QTcpServer closedPort;
        QVERIFY(closedPort.listen(QHostAddress::LocalHost));
        QUrl refused = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(closedPort.serverPort()));
        closedPort.close();
        const auto refusedOutcome = awaitOutcome(HttpClient::shared().send(post(refused, "x")));
        QCOMPARE(refusedOutcome.errorAs<TransportError>().value().kind(),
                 TransportError::Kind::cannotConnectToHost);

        // A peer that takes the request and hangs up without a word.
        QTcpServer hangUp;
        QVERIFY(hangUp.listen(QHostAddress::LocalHost));
        connect(&hangUp, &QTcpServer::newConnection, this, [&hangUp] {
            QTcpSocket* socket = hangUp.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->abort(); });
        });
        const QUrl hangUpUrl(QStringLiteral("http://127.0.0.1:%1/").arg(hangUp.serverPort()));
        const auto lostOutcome = awaitOutcome(HttpClient::shared().send(post(hangUpUrl, "x")));
        QCOMPARE(lostOutcome.errorAs<TransportError>().value().kind(),
                 TransportError::Kind::networkConnectionLost);

        HttpRequest ftp;
        ftp.url = QUrl(QStringLiteral("ftp://127.0.0.1/file"));
        const auto ftpOutcome = awaitOutcome(HttpClient::shared().send(ftp));
        QCOMPARE(ftpOutcome.errorAs<TransportError>().value().kind(), TransportError::Kind::unsupportedURL);
    }

    // Qt's HTTP layer sends a request again on its own when the connection breaks before the reply; for an
    // upload that would bill the audio twice and hide the failure from the caller.
    void aConnectionResetAfterTheRequestIsNeverResent_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("upload") << QByteArray("POST") << QByteArray(500000, 'a');
        QTest::newRow("small post") << QByteArray("POST") << QByteArray("{}");
        QTest::newRow("empty post") << QByteArray("POST") << QByteArray();
        QTest::newRow("put") << QByteArray("PUT") << QByteArray("x");
    }
    void aConnectionResetAfterTheRequestIsNeverResent()
    {
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, body);
        HttpTestServer server;
        ScriptedResponse reset;
        reset.resetAfterRequest = true;
        server.enqueue(reset);
        server.setDefaultResponse(ScriptedResponse::json(200, "answer to a second copy"));
        HttpRequest request = post(server.baseUrl(), body);
        request.method = method;
        const auto outcome = awaitOutcome(HttpClient::shared().send(request));
        QVERIFY2(!outcome.succeeded(), "the request was sent again after the reset");
        QCOMPARE(outcome.errorAs<TransportError>().value().kind(),
                 TransportError::Kind::networkConnectionLost);
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(server.requests().first().body, body);
    }

    // A connection stays open for the next request, small or large, and has TCP_NODELAY; a large body does
    // not wait for "100 Continue".
    void keptConnectionsCarryTheNextRequests()
    {
        HttpTestServer server;
        server.setDefaultResponse(kept("ok"));
        const QByteArray small(200, 's');
        const QByteArray large(2 * 1024 * 1024, 'L');
        for (const QByteArray& body : {small, large, small}) {
            const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), body)));
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->body, QByteArray("ok"));
            QCOMPARE(server.requests().constLast().body, body);
            QCOMPARE(server.requests().constLast().header("expect"), QByteArray());
        }
        QCOMPARE(server.acceptedConnections(), 1);
        const QList<int> sockets = clientSocketsTo(server.port());
        QCOMPARE(sockets.size(), 1);
        int noDelay = 0;
        socklen_t length = sizeof noDelay;
        QCOMPARE(getsockopt(sockets.constFirst(), IPPROTO_TCP, TCP_NODELAY, &noDelay, &length), 0);
        QCOMPARE(noDelay, 1);
    }

    // A server closes kept connections when it likes: while one waits, or as the next request arrives, with
    // a reset or cleanly. The request then goes again, once, on a new connection; but never when any of the
    // answer had come, be it an interim answer alone. Over TLS too, where a clean close sends TLS's own
    // close_notify first.
    void aKeptConnectionTheServerClosed_data()
    {
        QTest::addColumn<bool>("tls");
        QTest::addColumn<ScriptedResponse>("first");
        QTest::addColumn<ScriptedResponse>("second");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<int>("requests");
        QTest::addColumn<int>("connections");
        ScriptedResponse closedLater = kept("one");
        closedLater.closeKeptAfterMs = 0;
        ScriptedResponse reset;
        reset.resetAfterRequest = true;
        ScriptedResponse closed;
        closed.closeAfterRequest = true;
        ScriptedResponse cutShort = kept(QByteArray(1000, 'c'));
        cutShort.closeMidBody = true;
        cutShort.chunked = true;
        ScriptedResponse interimOnly;
        interimOnly.rawAnswer = "HTTP/1.1 100 Continue\r\n\r\n";
        for (const bool tls : {false, true}) {
            const char* over = tls ? "TLS" : "plain";
            QTest::addRow("%s: closed while it waited", over)
                << tls << closedLater << kept("two") << true << 2 << 2;
            QTest::addRow("%s: reset as the request arrived", over)
                << tls << kept("one") << reset << true << 3 << 2;
            QTest::addRow("%s: closed as the request arrived", over)
                << tls << kept("one") << closed << true << 3 << 2;
            QTest::addRow("%s: closed in the middle of the answer", over)
                << tls << kept("one") << cutShort << false << 2 << 1;
            QTest::addRow("%s: closed after an interim answer", over)
                << tls << kept("one") << interimOnly << false << 2 << 1;
        }
        // libcurl cannot see an answer that breaks off inside its status line, and would send it again; it
        // has made its new connection by the time it asks to.
        ScriptedResponse cutInTheStatusLine;
        cutInTheStatusLine.rawAnswer = "HTTP/1.1 200";
        QTest::newRow("plain: closed inside the status line")
            << false << kept("one") << cutInTheStatusLine << false << 2 << 2;
    }
    void aKeptConnectionTheServerClosed()
    {
        QFETCH(bool, tls);
        QFETCH(ScriptedResponse, first);
        QFETCH(ScriptedResponse, second);
        QFETCH(bool, answered);
        QFETCH(int, requests);
        QFETCH(int, connections);
        std::optional<TestCertificates> certificates;
        std::unique_ptr<HttpTestServer> server;
        if (tls) {
            certificates.emplace();
            server = std::make_unique<HttpTestServer>(
                certificates->serverConfiguration(TestCertificates::Host::loopback));
        } else {
            server = std::make_unique<HttpTestServer>();
        }
        const ScopedEnvironment authority("LUMO_TLS_CA_FILE",
                                          tls ? certificates->authorityFile().toUtf8() : QByteArray());
        server->enqueue(first);
        server->enqueue(second);
        server->setDefaultResponse(kept("two"));
        QVERIFY(awaitOutcome(HttpClient::shared().send(post(server->baseUrl(), "first"))).succeeded());
        if (first.closeKeptAfterMs >= 0) {
            QTRY_COMPARE_WITH_TIMEOUT(server->openConnections(), 0, TestWait::limitMs());
        }

        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server->baseUrl(), "second")));
        if (answered) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->body, QByteArray("two"));
        } else {
            QVERIFY2(!outcome.succeeded(), "the request was sent again after part of its answer had come");
            QCOMPARE(outcome.errorAs<TransportError>().value().kind(),
                     TransportError::Kind::networkConnectionLost);
        }
        QCOMPARE(server->requests().size(), requests);
        QCOMPARE(server->acceptedConnections(), connections);
        QCOMPARE(server->requests().constLast().body, QByteArray("second"));
    }

    // An answer that breaks the rules of HTTP, or is larger than any answer there is, is the server's fault
    // and said so: nothing in it tells the user to check the network. It is not asked for again either.
    void aMalformedAnswerIsNotALostConnection_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QByteArray endlessHeaders = "HTTP/1.1 200 OK\r\n";
        for (int line = 0; line < 50000; ++line) {
            endlessHeaders += "X-Filler-" + QByteArray::number(line) + ": more\r\n";
        }
        QTest::newRow("headers without end") << endlessHeaders;
        QTest::newRow("a header line of 10 MB")
            << "HTTP/1.1 200 OK\r\nX-Long: " + QByteArray(10 * 1024 * 1024, 'a') + "\r\n\r\n";
        QTest::newRow("a broken chunk")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\nhello\r\n0\r\n\r\n");
        QTest::newRow("a body that does not decode") << QByteArray(
            "HTTP/1.1 200 OK\r\nContent-Encoding: gzip\r\nContent-Length: 10\r\n\r\n0123456789");
        QTest::newRow("not HTTP") << QByteArray("Hello, this is not HTTP.\r\n\r\n");
    }
    void aMalformedAnswerIsNotALostConnection()
    {
        QFETCH(QByteArray, answer);
        HttpTestServer server;
        ScriptedResponse malformed;
        malformed.rawAnswer = answer;
        server.setDefaultResponse(malformed);
        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "x")));
        const std::optional<TransportError> error = outcome.errorAs<TransportError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(error->kind(), TransportError::Kind::badServerResponse);
        QCOMPARE(error->description(),
                 QStringLiteral("The server's answer was malformed or too large to read."));
        QCOMPARE(server.requests().size(), 1);
    }

    // A server on this machine (a local model server, a custom endpoint on 127.0.0.1) is reached directly,
    // whatever proxy the environment names and whether or not no_proxy says so: its requests and their keys
    // never go through the proxy.
    void loopbackNeverGoesThroughAProxy_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<bool>("served");
        QTest::newRow("127.0.0.1") << "127.0.0.1" << true;
        QTest::newRow("localhost") << "localhost" << true;
        QTest::newRow("LocalHost") << "LocalHost" << true;
        // Nothing listens on the IPv6 loopback here: the request fails on the spot, not at the proxy.
        QTest::newRow("::1") << "[::1]" << false;
        QTest::newRow("127.0.0.2") << "127.0.0.2" << false;
    }
    void loopbackNeverGoesThroughAProxy()
    {
        QFETCH(QString, host);
        QFETCH(bool, served);
        HttpTestServer proxy;
        proxy.setDefaultResponse(ScriptedResponse::json(200, "through the proxy"));
        HttpTestServer local;
        local.setDefaultResponse(ScriptedResponse::json(200, "direct"));
        const ScopedEnvironment httpProxy("http_proxy", proxy.baseUrl().toEncoded());
        const ScopedEnvironment allProxy("ALL_PROXY", proxy.baseUrl().toEncoded());
        const ScopedEnvironment noProxy("no_proxy", QByteArray());
        const ScopedEnvironment noProxyUpper("NO_PROXY", QByteArray());
        const QUrl url(QStringLiteral("http://%1:%2/v1/chat/completions").arg(host).arg(local.port()));
        const auto outcome = awaitOutcome(HttpClient::shared().send(post(url, "prompt")));
        QCOMPARE(proxy.requests().size(), 0);
        if (served) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->body, QByteArray("direct"));
            QCOMPARE(local.requests().constFirst().header("authorization"), QByteArray("Bearer secret"));
        } else {
            QCOMPARE(outcome.errorAs<TransportError>().value().kind(),
                     TransportError::Kind::cannotConnectToHost);
        }
    }

    // A cancelled upload stops on the wire too: what the socket still held of the audio is dropped and the
    // server sees the connection reset, instead of the rest of the queue followed by an orderly close.
    void aCancelledUploadStopsSending()
    {
        // A server that takes the connection and reads nothing, so the body piles up in the sockets' buffers.
        const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        QVERIFY(listener >= 0);
        int peer = -1;
        const auto closeSockets = qScopeGuard([&] {
            ::close(listener);
            if (peer >= 0) {
                ::close(peer);
            }
        });
        const int small = 64 * 1024;
        QCOMPARE(::setsockopt(listener, SOL_SOCKET, SO_RCVBUF, &small, sizeof small), 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QCOMPARE(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        QCOMPARE(::listen(listener, 1), 0);
        QCOMPARE(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
        const QUrl url(
            QStringLiteral("http://127.0.0.1:%1/v1/audio/transcriptions").arg(ntohs(address.sin_port)));

        CancellationToken token;
        auto upload = HttpClient::shared().send(post(url, QByteArray(32 * 1024 * 1024, 'a')), token);
        QVERIFY(
            QTest::qWaitFor([&] { return (peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC)) >= 0; },
                            TestWait::limitMs()));
        QVERIFY(QTest::qWaitFor(
            [&] {
                pollfd readable{peer, POLLIN, 0};
                return ::poll(&readable, 1, 0) == 1;
            },
            TestWait::limitMs()));
        token.cancel();
        QVERIFY(awaitOutcome(std::move(upload)).errorAs<CancellationError>());

        int ending = 0;
        for (;;) {
            pollfd readable{peer, POLLIN, 0};
            QCOMPARE(::poll(&readable, 1, TestWait::limitMs()), 1);
            std::array<char, 65536> buffer{};
            const ssize_t received = ::recv(peer, buffer.data(), buffer.size(), 0);
            if (received <= 0) {
                ending = received < 0 ? errno : 0;
                break;
            }
        }
        QCOMPARE(ending, ECONNRESET);
    }

    // After the machine slept, kept connections are closed; one carrying a request finishes it first.
    void keptConnectionsAreDroppedOnRequest()
    {
        HttpTestServer server;
        ScriptedResponse held = kept("held");
        held.held = true;
        server.enqueue(held);
        server.setDefaultResponse(kept("next"));
        auto inFlight = HttpClient::shared().send(post(server.baseUrl(), "x"));
        QVERIFY(server.waitForRequests(1));
        HttpClient::dropKeptConnections();
        server.releaseHeld();
        const auto first = awaitOutcome(std::move(inFlight));
        QVERIFY2(first.succeeded(), qPrintable(first.errorText()));
        QCOMPARE(first.value->body, QByteArray("held"));
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, TestWait::limitMs());

        const auto next = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "y")));
        QVERIFY2(next.succeeded(), qPrintable(next.errorText()));
        QCOMPARE(server.acceptedConnections(), 2);
    }

    // Interim answers (1xx) come before the answer; the connection then serves the next request in step.
    void interimAnswersAreSkipped()
    {
        HttpTestServer server;
        ScriptedResponse answer = kept("final");
        answer.interimStatuses = {100, 103, 104, 199};
        server.enqueue(answer);
        server.setDefaultResponse(kept("next"));
        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "x")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->status, 200);
        QCOMPARE(outcome.value->body, QByteArray("final"));
        QCOMPARE(outcome.value->header("content-type"), QByteArray("application/json"));
        const auto next = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "y")));
        QCOMPARE(next.value->body, QByteArray("next"));
        QCOMPARE(server.acceptedConnections(), 1);
    }

    // A request's libcurl handle serves the next requests of its session: nothing one request chose (its
    // method, its own user agent, its headers, its body) carries over to the next.
    void aRequestTakesNothingFromTheOneBefore_data()
    {
        QTest::addColumn<HttpRequest>("first");
        QTest::addColumn<HttpRequest>("second");
        QTest::addColumn<QByteArray>("userAgent"); // as the second request arrives
        const HttpRequest get = ofMethod("GET");
        const HttpRequest post = withHeader(ofMethod("POST", "post"), "Content-Type", "text/plain");
        QTest::newRow("HEAD, then GET") << ofMethod("HEAD") << get << QByteArray("Mozilla/5.0");
        QTest::newRow("PUT, then POST") << ofMethod("PUT", "put") << post << QByteArray("Mozilla/5.0");
        QTest::newRow("POST, then GET") << withHeader(ofMethod("POST", QByteArray(100000, 'p')),
                                                      "Content-Type", "application/octet-stream")
                                        << get << QByteArray("Mozilla/5.0");
        QTest::newRow("its own agent, then none")
            << withHeader(get, "User-Agent", "first/1") << get << QByteArray("Mozilla/5.0");
        QTest::newRow("no agent, then its own")
            << get << withHeader(get, "User-Agent", "second/2") << QByteArray("second/2");
        QTest::newRow("a header, then none")
            << withHeader(post, "X-First", "1") << post << QByteArray("Mozilla/5.0");
        QTest::newRow("a header, then another")
            << withHeader(post, "X-First", "1") << withHeader(post, "X-Second", "2")
            << QByteArray("Mozilla/5.0");
    }
    void aRequestTakesNothingFromTheOneBefore()
    {
        QFETCH(HttpRequest, first);
        QFETCH(HttpRequest, second);
        QFETCH(QByteArray, userAgent);
        HttpTestServer server;
        server.setDefaultResponse(kept("answer"));
        first.url = server.baseUrl();
        second.url = server.baseUrl();
        QVERIFY(awaitOutcome(HttpClient::shared().send(first)).succeeded());
        const auto outcome = awaitOutcome(HttpClient::shared().send(second));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->body, QByteArray("answer"));

        const RecordedRequest& arrived = server.requests().at(1);
        QCOMPARE(arrived.method, second.method);
        QCOMPARE(arrived.body, second.body);
        for (const auto& [name, value] : std::as_const(second.headers)) {
            QCOMPARE(arrived.header(name), value);
        }
        for (const auto& [name, value] : std::as_const(first.headers)) {
            const bool sentAgain = std::any_of(second.headers.cbegin(), second.headers.cend(),
                                               [&name](const auto& header) { return header.first == name; });
            if (!sentAgain && name != "User-Agent") {
                QVERIFY2(arrived.header(name).isNull(), name.constData());
            }
        }
        const auto agents = std::count_if(arrived.headers.cbegin(), arrived.headers.cend(),
                                          [](const auto& header) { return header.first == "user-agent"; });
        QCOMPARE(agents, 1);
        QCOMPARE(arrived.header("user-agent"), userAgent);
    }

    // A session keeps the cookies its servers set, in memory, for its own later requests; another session
    // never sees them.
    void cookiesStayWithTheirSession()
    {
        HttpTestServer server;
        const auto setting = [](const QByteArray& cookie) {
            ScriptedResponse response = kept("set");
            response.headers = {{"Set-Cookie", "lumo-session=" + cookie + "; Path=/"}};
            return response;
        };
        server.enqueue(setting("shared"));
        server.enqueue(setting("own"));
        server.setDefaultResponse(kept("plain"));
        const HttpClient own = HttpClient::ephemeral();
        const auto cookieOfNext = [&server](const HttpClient& client) {
            const auto outcome = awaitOutcome(client.send(post(server.baseUrl(), "x")));
            return outcome.succeeded() ? server.requests().constLast().header("cookie")
                                       : QByteArray("failed");
        };
        QCOMPARE(cookieOfNext(HttpClient::shared()), QByteArray());
        QCOMPARE(cookieOfNext(own), QByteArray());
        QCOMPARE(cookieOfNext(HttpClient::shared()), QByteArray("lumo-session=shared"));
        QCOMPARE(cookieOfNext(own), QByteArray("lumo-session=own"));
        QCOMPARE(cookieOfNext(HttpClient::shared()), QByteArray("lumo-session=shared"));

        // The shared session forgets it again, for the tests that follow.
        ScriptedResponse expiring = kept("gone");
        expiring.headers = {{"Set-Cookie", "lumo-session=; Max-Age=0; Path=/"}};
        server.enqueue(expiring);
        QCOMPARE(cookieOfNext(HttpClient::shared()), QByteArray("lumo-session=shared"));
        QCOMPARE(cookieOfNext(HttpClient::shared()), QByteArray());
    }

    // The caller of a request goes on as soon as its answer is in: it may drop the kept connections, let its
    // client go and send the next request right there.
    void aCallerGoesOnAsItsAnswerArrives()
    {
        HttpTestServer server;
        server.setDefaultResponse(kept("ok"));
        const auto rounds = [](QUrl url) -> QCoro::Task<QByteArray> {
            QByteArray answers;
            for (int round = 0; round < 3; ++round) {
                const HttpResponse shared = co_await HttpClient::shared().send(post(url, "shared"));
                HttpClient::dropKeptConnections();
                const HttpClient own = HttpClient::ephemeral();
                const HttpResponse ephemeral = co_await own.send(post(url, "own"));
                answers += shared.body + ephemeral.body;
            }
            co_return answers;
        };
        const auto outcome = awaitOutcome(rounds(server.baseUrl()));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(*outcome.value, QByteArray("okokokokokok"));
        QCOMPARE(server.acceptedConnections(), 6);
    }

    // A kept connection that the server closes while it waits for the next request wakes the event loop once,
    // not over and over until that request comes.
    void aClosedKeptConnectionLeavesTheEventLoopAlone()
    {
        HttpTestServer server;
        ScriptedResponse closedLater = kept("one");
        closedLater.closeKeptAfterMs = 0;
        server.enqueue(closedLater);
        server.setDefaultResponse(kept("two"));
        QVERIFY(awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "first"))).succeeded());
        const SocketWakeUps wakeUps;
        QTRY_COMPARE_WITH_TIMEOUT(server.openConnections(), 0, TestWait::limitMs());
        // A hundred turns of the event loop: a connection left awake would be handed out on each.
        int turns = 0;
        QTimer turn;
        connect(&turn, &QTimer::timeout, this, [&turns] { ++turns; });
        turn.start(0);
        QVERIFY(QTest::qWaitFor([&turns] { return turns >= 100; }, TestWait::limitMs()));
        turn.stop();
        QVERIFY2(wakeUps.count() <= 4, qPrintable(QString::number(wakeUps.count())));

        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "second")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->body, QByteArray("two"));
    }

    // A request given up while its connection was still being made leaves nothing behind: libcurl closes
    // such a socket without a word, and the next connection, which the system gives the same number, still
    // carries its request.
    void aRequestGivenUpWhileConnectingLeavesNothingBehind()
    {
        HttpTestServer server;
        server.setDefaultResponse(kept("after"));
        // A listener whose queue is full: a connection to it is never accepted, its handshake never ends.
        const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const auto closeListener = qScopeGuard([listener] { ::close(listener); });
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        QVERIFY(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);
        QVERIFY(::listen(listener, 0) == 0);
        QVERIFY(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0);
        const int queued = ::socket(AF_INET, SOCK_STREAM, 0);
        const auto closeQueued = qScopeGuard([queued] { ::close(queued); });
        QVERIFY(::connect(queued, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0);

        const CancellationToken token;
        auto stuck = HttpClient::shared().send(
            post(QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(ntohs(address.sin_port))), "stuck"), token);
        token.cancel();
        QVERIFY(awaitOutcome(std::move(stuck)).errorAs<CancellationError>().has_value());

        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "next")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->body, QByteArray("after"));
    }

    // A server that ends its answer with a stray line break has still answered.
    void aStrayLineAfterTheAnswerIsNotAFailure()
    {
        HttpTestServer server;
        ScriptedResponse answer = ScriptedResponse::json(200, "done");
        answer.afterAnswer = "\r\n";
        server.enqueue(answer);
        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "x")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->body, QByteArray("done"));
    }

    // TLS is checked: against the system's store (which knows nothing of the test's authority), or, in
    // the tests, against the authority that made the server's certificate. A refusal comes at once and says
    // why.
    void tlsIsVerified_data()
    {
        QTest::addColumn<bool>("trustTheTestAuthority");
        QTest::addColumn<int>("host");
        QTest::addColumn<QString>("failure");
        QTest::newRow("trusted") << true << int(TestCertificates::Host::loopback) << QString();
        QTest::newRow("unknown authority")
            << false << int(TestCertificates::Host::loopback) << "SSL certificate problem";
        QTest::newRow("another host's certificate")
            << true << int(TestCertificates::Host::elsewhere) << "127.0.0.1";
    }
    void tlsIsVerified()
    {
        QFETCH(bool, trustTheTestAuthority);
        QFETCH(int, host);
        QFETCH(QString, failure);
        const TestCertificates certificates;
        HttpTestServer server(certificates.serverConfiguration(TestCertificates::Host(host)));
        const ScopedEnvironment authority(
            "LUMO_TLS_CA_FILE", trustTheTestAuthority ? certificates.authorityFile().toUtf8() : QByteArray());
        HttpRequest request = post(server.baseUrl(), "over TLS");
        request.timeout = 600s;
        const auto outcome = awaitOutcome(HttpClient::shared().send(request));
        if (failure.isEmpty()) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(server.requests().constFirst().body, QByteArray("over TLS"));
            return;
        }
        QCOMPARE(outcome.errorAs<TransportError>().value().kind(),
                 TransportError::Kind::secureConnectionFailed);
        QVERIFY2(outcome.errorText().startsWith(
                     QStringLiteral("A secure connection to the server could not be made. (")),
                 qPrintable(outcome.errorText()));
        QVERIFY2(outcome.errorText().contains(failure), qPrintable(outcome.errorText()));
        QCOMPARE(server.requests().size(), 0);
    }

    // A peer that takes the TLS hello and hangs up (a middlebox, a refused name) ends the request at once,
    // as a TLS failure: not at the end of its time-out.
    void aCutHandshakeFailsAtOnce()
    {
        QTcpServer cutter;
        QVERIFY(cutter.listen(QHostAddress::LocalHost));
        connect(&cutter, &QTcpServer::newConnection, this, [&cutter] {
            QTcpSocket* socket = cutter.nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->disconnectFromHost(); });
        });
        HttpRequest request =
            post(QUrl(QStringLiteral("https://127.0.0.1:%1/").arg(cutter.serverPort())), "x");
        request.timeout = 600s;
        const auto outcome = awaitOutcome(HttpClient::shared().send(request));
        QCOMPARE(outcome.errorAs<TransportError>().value().kind(),
                 TransportError::Kind::secureConnectionFailed);
    }

    // A server that speaks HTTP/2 alone (nghttpd offers nothing else) is spoken to in HTTP/2.
    void http2WhereTheServerOffersIt()
    {
        const TestCertificates certificates;
        const ScopedEnvironment authority("LUMO_TLS_CA_FILE", certificates.authorityFile().toUtf8());
        QTemporaryDir documents;
        QFile answer(documents.filePath(QStringLiteral("answer.json")));
        QVERIFY(answer.open(QIODevice::WriteOnly) && answer.write(R"({"text":"h2"})") > 0);
        answer.close();
        const quint16 port = freePort();
        QProcess server;
        server.start(QStringLiteral("nghttpd"),
                     {QStringLiteral("--address=127.0.0.1"), QStringLiteral("--htdocs=") + documents.path(),
                      QString::number(port), certificates.keyFile(TestCertificates::Host::loopback),
                      certificates.certificateFile(TestCertificates::Host::loopback)});
        QVERIFY2(server.waitForStarted(TestWait::limitMs()), qPrintable(server.errorString()));
        QVERIFY(QTest::qWaitFor(
            [port] {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                return probe.waitForConnected(TestWait::limitMs());
            },
            TestWait::limitMs()));

        HttpRequest request = post(QUrl(QStringLiteral("https://127.0.0.1:%1/answer.json").arg(port)), "x");
        for (int round = 0; round < 2; ++round) {
            const auto outcome = awaitOutcome(HttpClient::shared().send(request));
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->status, 200);
            QCOMPARE(outcome.value->body, QByteArray(R"({"text":"h2"})"));
        }
        QCOMPARE(clientSocketsTo(port).size(), 1);
        server.terminate();
        QVERIFY(server.waitForFinished(TestWait::limitMs()));
    }

    // The proxy the environment names carries the requests.
    void theEnvironmentsProxyCarriesRequests()
    {
        HttpTestServer proxy;
        proxy.enqueue(ScriptedResponse::json(200, "through the proxy"));
        const ScopedEnvironment setting("http_proxy", proxy.baseUrl().toEncoded());
        const auto outcome = awaitOutcome(
            HttpClient::shared().send(post(QUrl(QStringLiteral("http://provider.invalid/v1/x")), "x")));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->body, QByteArray("through the proxy"));
        QCOMPARE(proxy.requests().constFirst().header("host"), QByteArray("provider.invalid"));
        QCOMPARE(proxy.requests().constFirst().path, QStringLiteral("/v1/x"));
    }

    void redirectsStayWithinTheOrigin()
    {
        HttpTestServer origin;
        HttpTestServer elsewhere;
        ScriptedResponse away;
        away.status = 302;
        away.headers = {{"Location", at(elsewhere, "/steal").toEncoded()}};
        ScriptedResponse temporary;
        temporary.status = 307;
        temporary.headers = {{"Location", "/second"}};
        ScriptedResponse seeOther;
        seeOther.status = 303;
        seeOther.headers = {{"Location", "/third"}};
        origin.enqueue(temporary);
        origin.enqueue(seeOther);
        origin.enqueue(ScriptedResponse::json(200, "done"));
        origin.enqueue(away);

        const auto followed = awaitOutcome(HttpClient::shared().send(post(at(origin, "/first"), "body")));
        QVERIFY2(followed.succeeded(), qPrintable(followed.errorText()));
        QCOMPARE(followed.value->body, QByteArray("done"));
        QCOMPARE(origin.requests().size(), 3);
        QCOMPARE(origin.requests()[1].path, QStringLiteral("/second"));
        QCOMPARE(origin.requests()[1].method, QByteArray("POST"));
        QCOMPARE(origin.requests()[1].body, QByteArray("body"));
        QCOMPARE(origin.requests()[1].header("authorization"), QByteArray("Bearer secret"));
        QCOMPARE(origin.requests()[2].path, QStringLiteral("/third"));
        QCOMPARE(origin.requests()[2].method, QByteArray("GET"));
        QCOMPARE(origin.requests()[2].body, QByteArray());

        const auto refused = awaitOutcome(HttpClient::shared().send(post(at(origin, "/first"), "body")));
        QVERIFY(refused.succeeded());
        QCOMPARE(refused.value->status, 302);
        QTest::qWait(50);
        QCOMPARE(elsewhere.requests().size(), 0);
    }

    // A public file may be sent on to another host; the request's headers stay behind.
    void aDownloadFollowsElsewhereWithoutItsHeaders()
    {
        HttpTestServer origin;
        HttpTestServer elsewhere;
        ScriptedResponse away;
        away.status = 302;
        away.headers = {{"Location", at(elsewhere, "/blob").toEncoded()}};
        origin.enqueue(away);
        elsewhere.enqueue(ScriptedResponse::json(200, "blob"));
        HttpRequest request;
        request.url = at(origin, "/file");
        request.setHeader("Authorization", "Bearer secret");
        request.redirects = HttpRequest::Redirects::anyOriginWithoutHeaders;
        const auto outcome = awaitOutcome(HttpClient::shared().send(request));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->body, QByteArray("blob"));
        QCOMPARE(elsewhere.requests().constFirst().path, QStringLiteral("/blob"));
        QCOMPARE(elsewhere.requests().constFirst().header("authorization"), QByteArray());
    }

    void endlessRedirectsStop()
    {
        HttpTestServer server;
        ScriptedResponse loop;
        loop.status = 302;
        loop.headers = {{"Location", "/again"}};
        server.setDefaultResponse(loop);
        const auto outcome = awaitOutcome(HttpClient::shared().send(post(server.baseUrl(), "x")));
        QCOMPARE(outcome.errorAs<TransportError>().value().kind(), TransportError::Kind::tooManyRedirects);
        QCOMPARE(server.requests().size(), 11);
    }

    void concurrentRequestsOnAnEphemeralClient()
    {
        HttpTestServer server;
        server.setHandler([](const RecordedRequest& request) {
            ScriptedResponse response = ScriptedResponse::json(200, request.body);
            response.delayMs = 50;
            return response;
        });
        const HttpClient client = HttpClient::ephemeral();
        auto both = [](HttpClient client, QUrl url) -> QCoro::Task<QByteArray> {
            auto first = client.send(post(url, "one"));
            auto second = client.send(post(url, "two"));
            const HttpResponse a = co_await std::move(first);
            const HttpResponse b = co_await std::move(second);
            co_return a.body + b.body;
        };
        const auto outcome = awaitOutcome(both(client, server.baseUrl()));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(*outcome.value, QByteArray("onetwo"));
    }
};

QTEST_GUILESS_MAIN(HttpClientTest)
#include "tst_HttpClient.moc"
