#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "CoarseTimerTrap.h"
#include "HttpTestServer.h"
#include "Network/HttpClient.h"
#include "TestWait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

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
        QTest::newRow("199") << 199 << QByteArray() << false << "";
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
