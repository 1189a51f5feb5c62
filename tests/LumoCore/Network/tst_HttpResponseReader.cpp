// Reading an HTTP/1.1 response from the bytes of a connection, whichever way they are cut into pieces.
#include "Network/HttpResponseReader.h"

#include <QTest>

namespace {
// Feeds `wire` in pieces of `piece` bytes (0: all at once) and returns the body read.
QByteArray feed(HttpResponseReader& reader, const QByteArray& wire, int piece)
{
    QByteArray body;
    const qsizetype step = piece > 0 ? piece : std::max<qsizetype>(1, wire.size());
    for (qsizetype offset = 0; offset < wire.size(); offset += step) {
        body += reader.append(wire.mid(offset, step));
    }
    return body;
}
} // namespace

class HttpResponseReaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void responses_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("endConnection");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("keepsConnection");

        QTest::newRow("length") << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\nhello") << false
                                << 200 << QByteArray("hello") << true;
        QTest::newRow("chunked, extensions and trailer")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: gzip, chunked\r\n\r\n"
                          "5;name=x\r\nhello\r\n1\r\n \r\n5\r\nworld\r\n0\r\nX-Trailer: 1\r\n\r\n")
            << false << 200 << QByteArray("hello world") << true;
        QTest::newRow("to the end of the connection")
            << QByteArray("HTTP/1.1 500 Oops\r\nContent-Type: text/plain\r\n\r\nbroken") << true << 500
            << QByteArray("broken") << false;
        QTest::newRow("interim continue, then the answer")
            << QByteArray("HTTP/1.1 100 Continue\r\n\r\nHTTP/1.1 201 Created\r\nContent-Length: 2\r\n\r\nok")
            << false << 201 << QByteArray("ok") << true;
        QTest::newRow("no content") << QByteArray("HTTP/1.1 204 No Content\r\n\r\n") << false << 204
                                    << QByteArray() << true;
        QTest::newRow("an informational status that is the answer")
            << QByteArray("HTTP/1.1 199 Odd\r\nContent-Length: 0\r\n\r\n") << false << 199 << QByteArray()
            << true;
        QTest::newRow("closed on request")
            << QByteArray("HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: 1\r\n\r\nx") << false
            << 200 << QByteArray("x") << false;
        QTest::newRow("HTTP/1.0 keeps only when asked")
            << QByteArray("HTTP/1.0 200 OK\r\nConnection: Keep-Alive\r\nContent-Length: 1\r\n\r\ny") << false
            << 200 << QByteArray("y") << true;
        QTest::newRow("HTTP/1.0 closes") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 1\r\n\r\nz")
                                         << false << 200 << QByteArray("z") << false;
    }

    void responses()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, endConnection);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, keepsConnection);
        for (const int piece : {0, 1, 7}) {
            HttpResponseReader reader;
            QByteArray read = feed(reader, wire, piece);
            if (endConnection) {
                QCOMPARE(reader.state(), HttpResponseReader::State::body);
                reader.endOfConnection();
            }
            QCOMPARE(reader.state(), HttpResponseReader::State::done);
            QCOMPARE(reader.status(), status);
            QCOMPARE(read, body);
            QCOMPARE(reader.keepsConnection(), keepsConnection);
        }
    }

    void headersAsReceived()
    {
        HttpResponseReader reader;
        reader.append("HTTP/1.1 401 Unauthorized\r\nWWW-Authenticate: Bearer\r\nX-Long: one\r\n two\r\n"
                      "Content-Length: 0\r\n\r\n");
        QCOMPARE(reader.reasonPhrase(), QByteArray("Unauthorized"));
        QCOMPARE(reader.headers(),
                 (QList<QPair<QByteArray, QByteArray>>{
                     {"WWW-Authenticate", "Bearer"}, {"X-Long", "one two"}, {"Content-Length", "0"}}));
    }

    void aHeadRequestHasNoBody()
    {
        HttpResponseReader reader(true);
        reader.append("HTTP/1.1 200 OK\r\nContent-Length: 1000\r\n\r\n");
        QCOMPARE(reader.state(), HttpResponseReader::State::done);
        QCOMPARE(reader.contentLength(), -1);
    }

    void brokenResponses_data()
    {
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<bool>("endConnection");
        QTest::newRow("not HTTP") << QByteArray("SSH-2.0-OpenSSH\r\n\r\n") << false;
        QTest::newRow("conflicting lengths")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab") << false;
        QTest::newRow("negative length")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: -1\r\n\r\n") << false;
        QTest::newRow("a second response")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\nxHTTP/1.1") << false;
        QTest::newRow("a bad chunk size")
            << QByteArray("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n") << false;
        QTest::newRow("cut short by the end of the connection")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhalf") << true;
        QTest::newRow("headers without end") << QByteArray(70 * 1024, 'h') << false;
    }

    void brokenResponses()
    {
        QFETCH(QByteArray, wire);
        QFETCH(bool, endConnection);
        HttpResponseReader reader;
        reader.append(wire);
        if (endConnection) {
            reader.endOfConnection();
        }
        QCOMPARE(reader.state(), HttpResponseReader::State::failed);
        QVERIFY(!reader.problem().isEmpty());
        QVERIFY(!reader.keepsConnection());
    }
};

QTEST_APPLESS_MAIN(HttpResponseReaderTest)
#include "tst_HttpResponseReader.moc"
