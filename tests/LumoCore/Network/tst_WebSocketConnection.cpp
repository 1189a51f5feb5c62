#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "CoarseTimerTrap.h"
#include "Foundation/Timeout.h"
#include "Network/WebSocketConnection.h"
#include "TestWait.h"
#include "WebSocketTestServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

using namespace std::chrono_literals;

namespace {
// Answers every upgrade request with a plain HTTP status, as a server that rejects the key does.
class RefusingServer : public QTcpServer {
public:
    explicit RefusingServer(QByteArray statusLine)
        : m_statusLine(std::move(statusLine))
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                if (socket->readAll().contains("\r\n\r\n")) {
                    socket->write("HTTP/1.1 " + m_statusLine +
                                  "\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
                    socket->disconnectFromHost();
                }
            });
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl url() const { return QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/realtime").arg(serverPort())); }

private:
    QByteArray m_statusLine;
};

// Accepts connections and reads whatever arrives, optionally answering each read with `reply`, but never
// completes a WebSocket upgrade.
class MuteServer : public QTcpServer {
public:
    explicit MuteServer(QByteArray reply = {})
    {
        connect(this, &QTcpServer::newConnection, this, [this, reply] {
            QTcpSocket* socket = nextPendingConnection();
            connect(socket, &QTcpSocket::readyRead, socket, [socket, reply] {
                socket->readAll();
                socket->write(reply);
            });
        });
        listen(QHostAddress::LocalHost, 0);
    }
    QUrl url(const QString& scheme) const
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2/").arg(scheme).arg(serverPort()));
    }
};
} // namespace

class WebSocketConnectionTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sendsBeforeTheHandshakeCompletesAndQueuesReplies()
    {
        WebSocketTestServer server;
        server.setTextHandler([](WebSocketTestServer::Connection& connection, const QString& text) {
            connection.socket->sendTextMessage(QStringLiteral("echo:") + text);
            connection.socket->sendBinaryMessage("bin");
        });
        WebSocketConnection connection;
        QNetworkRequest request(server.url(QStringLiteral("/socket")));
        request.setRawHeader("Authorization", "Bearer test-key");
        connection.open(request);
        QVERIFY(awaitOutcome(connection.sendText(QStringLiteral("one"))).succeeded());
        QVERIFY(awaitOutcome(connection.sendText(QStringLiteral("two"))).succeeded());
        QVERIFY(server.waitForTextMessages(2));
        QCOMPARE(server.connections().first()->request.rawHeader("Authorization"),
                 QByteArray("Bearer test-key"));
        // Audio frames and the commit leave without Nagle's waits.
        QVERIFY(connection.hasLowDelay());
        // Every reply was queued while nobody was receiving.
        QTest::qWait(50);
        QStringList seen;
        for (int i = 0; i < 4; ++i) {
            auto message = awaitOutcome(connection.receive());
            QVERIFY(message.succeeded());
            seen.append(message.value->binary ? QString::fromLatin1(message.value->data)
                                              : message.value->text);
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("echo:one"), QStringLiteral("bin"),
                                    QStringLiteral("echo:two"), QStringLiteral("bin")}));
    }

    void peerCloseEndsReceivingWithItsReason()
    {
        WebSocketTestServer server;
        server.setConnectedHandler([](WebSocketTestServer::Connection& connection) {
            connection.socket->sendTextMessage(QStringLiteral("last"));
            connection.socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                                     QStringLiteral("quota exceeded"));
        });
        WebSocketConnection connection;
        connection.open(QNetworkRequest(server.url()));
        QCOMPARE(awaitOutcome(connection.receive()).value->text, QStringLiteral("last"));
        auto ended = awaitOutcome(connection.receive());
        const auto error = ended.errorAs<WebSocketError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), WebSocketError::Kind::closedByPeer);
        QCOMPARE(error->closeCode(), 1008);
        QCOMPARE(connection.peerCloseReason(), QStringLiteral("quota exceeded"));
        QVERIFY(!connection.refusedUpgradeStatus());
    }

    void refusedUpgradeReportsTheStatus_data()
    {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<int>("status");
        QTest::newRow("401") << QByteArray("401 Unauthorized") << 401;
        QTest::newRow("403") << QByteArray("403 Forbidden") << 403;
    }

    void refusedUpgradeReportsTheStatus()
    {
        QFETCH(QByteArray, statusLine);
        QFETCH(int, status);
        RefusingServer server(statusLine);
        WebSocketConnection connection;
        connection.open(QNetworkRequest(server.url()));
        auto sent = awaitOutcome(connection.sendText(QStringLiteral("{}")));
        const auto error = sent.errorAs<WebSocketError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), WebSocketError::Kind::upgradeRefused);
        QCOMPARE(error->httpStatus(), status);
        QCOMPARE(connection.refusedUpgradeStatus(), status);
        QVERIFY(awaitOutcome(connection.receive()).errorAs<WebSocketError>());
    }

    void failuresToConnectAndCancelledWait()
    {
        QTcpServer closed;
        closed.listen(QHostAddress::LocalHost, 0);
        const quint16 port = closed.serverPort();
        closed.close();
        WebSocketConnection unreachable;
        unreachable.open(QNetworkRequest(QUrl(QStringLiteral("ws://127.0.0.1:%1/").arg(port))));
        const auto error = awaitOutcome(unreachable.receive()).errorAs<WebSocketError>();
        QVERIFY(error);
        QCOMPARE(error->kind(), WebSocketError::Kind::connectionFailed);

        MuteServer plainText("HTTP/1.1 400 Bad Request\r\n\r\n");
        WebSocketConnection insecure;
        insecure.open(QNetworkRequest(plainText.url(QStringLiteral("wss"))));
        const auto tlsError = awaitOutcome(insecure.receive()).errorAs<WebSocketError>();
        QVERIFY(tlsError);
        QCOMPARE(tlsError->kind(), WebSocketError::Kind::secureConnectionFailed);

        WebSocketTestServer silent;
        WebSocketConnection connection;
        connection.open(QNetworkRequest(silent.url()));
        CancellationToken token;
        QTimer::singleShot(50, [token] { token.cancel(); });
        QVERIFY(awaitOutcome(connection.receive(token)).errorAs<CancellationError>());
    }

    // Each limit ends a silent peer, and never before its time: Qt's default timers may fire up to 5 % early.
    void silentPeersTimeOut_data()
    {
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("upgrade never answered") << false;
        QTest::newRow("open socket that stays silent") << true;
    }
    void silentPeersTimeOut()
    {
        QFETCH(bool, upgraded);
        MuteServer mute;
        WebSocketTestServer silent;
        // The limit that is not under test never runs out.
        WebSocketConnection connection(upgraded ? WebSocketTimeouts{1h, 3s} : WebSocketTimeouts{3s, 1h});
        const QElapsedTimer clock = CoarseTimerTrap::startJustAfterAWholeSecond();
        connection.open(QNetworkRequest(upgraded ? silent.url() : mute.url(QStringLiteral("ws"))));
        const auto error = awaitOutcome(connection.receive()).errorAs<WebSocketError>();
        const qint64 elapsed = clock.elapsed();
        QVERIFY(error);
        QVERIFY2(elapsed >= 3000, qPrintable(QStringLiteral("a 3 s limit ended after %1 ms").arg(elapsed)));
        QCOMPARE(error->kind(), WebSocketError::Kind::timedOut);
        QVERIFY2(error->description().startsWith(QStringLiteral("The request timed out.")),
                 qPrintable(error->description()));
        QCOMPARE(silent.connections().size(), upgraded ? 1 : 0);
        if (upgraded) {
            QTRY_VERIFY(silent.connections().first()->closed);
        }
    }

    // The idle limit counts silence, not the length of the call: traffic either way keeps the socket open for
    // longer than the limit. Messages come thirty times closer together than the limit, so only a stall of
    // the whole machine for seconds could make a gap look like silence.
    void trafficKeepsTheSocketOpen_data()
    {
        QTest::addColumn<bool>("serverTalks");
        QTest::newRow("server sends") << true;
        QTest::newRow("client sends") << false;
    }
    void trafficKeepsTheSocketOpen()
    {
        QFETCH(bool, serverTalks);
        constexpr int messages = 35;
        WebSocketTestServer server;
        QTimer ticker;
        ticker.setInterval(100);
        server.setConnectedHandler([&](WebSocketTestServer::Connection& connection) {
            QWebSocket* socket = connection.socket;
            connect(&ticker, &QTimer::timeout, socket,
                    [socket] { socket->sendTextMessage(QStringLiteral("tick")); });
            if (serverTalks) {
                ticker.start();
            }
        });
        WebSocketConnection connection(WebSocketTimeouts{1h, 3000ms});
        connection.open(QNetworkRequest(server.url()));
        auto talk = [](WebSocketConnection& connection, bool serverTalks) -> QCoro::Task<void> {
            for (int i = 0; i < messages; ++i) {
                if (serverTalks) {
                    co_await connection.receive();
                } else {
                    co_await connection.sendText(QStringLiteral("tock"));
                    co_await sleepFor(100ms);
                }
            }
        };
        const auto outcome = awaitOutcome(talk(connection, serverTalks));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        if (!serverTalks) {
            QVERIFY(server.waitForTextMessages(messages));
        }
        QVERIFY(!server.connections().first()->closed);
    }

    // Qt would hold a message of any size until its last frame has come: one past the limit ends the socket
    // instead, while one at the limit still arrives whole.
    void aMessagePastTheLimitEndsTheSocket_data()
    {
        QTest::addColumn<bool>("binary");
        QTest::addColumn<qint64>("size");
        QTest::addColumn<bool>("tooLarge");
        QTest::newRow("text at the limit") << false << AnswerLimits::answerBytes << false;
        QTest::newRow("text one byte over") << false << AnswerLimits::answerBytes + 1 << true;
        QTest::newRow("binary one byte over") << true << AnswerLimits::answerBytes + 1 << true;
    }
    void aMessagePastTheLimitEndsTheSocket()
    {
        QFETCH(bool, binary);
        QFETCH(qint64, size);
        QFETCH(bool, tooLarge);
        WebSocketTestServer server;
        server.setConnectedHandler([binary, size](WebSocketTestServer::Connection& connection) {
            if (binary) {
                connection.socket->sendBinaryMessage(QByteArray(size, 'b'));
            } else {
                connection.socket->sendTextMessage(QString(size, QLatin1Char('t')));
            }
            connection.socket->sendTextMessage(QStringLiteral("after"));
        });
        WebSocketConnection connection;
        connection.open(QNetworkRequest(server.url()));
        const auto first = awaitOutcome(connection.receive());
        if (!tooLarge) {
            QVERIFY2(first.succeeded(), qPrintable(first.errorText()));
            QCOMPARE(first.value->text.size(), size);
            QCOMPARE(awaitOutcome(connection.receive()).value->text, QStringLiteral("after"));
            return;
        }
        const auto error = first.errorAs<AnswerTooLargeError>();
        QVERIFY2(error, qPrintable(first.errorText()));
        QCOMPARE(error->kind(), AnswerTooLargeError::Kind::webSocketMessage);
        QVERIFY(!connection.peerCloseReason());
        QVERIFY(awaitOutcome(connection.receive()).errorAs<AnswerTooLargeError>());
        QTRY_VERIFY_WITH_TIMEOUT(server.connections().first()->closed, TestWait::limitMs());
    }

    void statusParsing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("status");
        QTest::newRow("qt text")
            << QStringLiteral(
                   "QWebSocketPrivate::processHandshake: Unhandled http status code: 403 (Forbidden).")
            << 403;
        QTest::newRow("other error") << QStringLiteral("Connection refused") << 0;
    }

    void statusParsing()
    {
        QFETCH(QString, text);
        QFETCH(int, status);
        QCOMPARE(WebSocketConnection::statusFromUpgradeError(text).value_or(0), status);
    }
};

QTEST_GUILESS_MAIN(WebSocketConnectionTest)
#include "tst_WebSocketConnection.moc"
