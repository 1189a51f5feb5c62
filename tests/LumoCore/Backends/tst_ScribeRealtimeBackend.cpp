#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "Backends/ScribeRealtimeBackend.h"
#include "Backends/ScribeRealtimeError.h"
#include "Backends/Upload/PCM16WAV.h"
#include "FinishedStream.h"
#include "Foundation/Json.h"
#include "Network/WebSocketError.h"
#include "SpeechToText/APIFailureReason.h"
#include "SpeechToText/SpeechToTextBackendError.h"
#include "WebSocketTestServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

using namespace std::chrono_literals;

namespace {
struct SentChunk {
    QByteArray audio;
    bool commit = false;
    int sampleRate = 0;
};

SentChunk parseChunk(const QString& text)
{
    const QJsonObject object = Json::parseObject(text.toUtf8());
    if (Json::string(object, QStringLiteral("message_type")) != QLatin1String("input_audio_chunk")) {
        qFatal("unexpected message type");
    }
    return SentChunk{QByteArray::fromBase64(Json::string(object, QStringLiteral("audio_base_64")).toLatin1()),
                     Json::boolean(object, QStringLiteral("commit")),
                     int(Json::integer(object, QStringLiteral("sample_rate")))};
}

// A server that answers the commit with `replies`, sent in order.
void answerCommitWith(WebSocketTestServer& server, QStringList replies)
{
    server.setTextHandler([replies](WebSocketTestServer::Connection& connection, const QString& text) {
        if (parseChunk(text).commit) {
            for (const QString& reply : replies) {
                connection.socket->sendTextMessage(reply);
            }
        }
    });
}

const QString committedDanish =
    QStringLiteral(R"({"message_type":"committed_transcript","text":"hej verden","language_code":"da"})");

struct Fixture {
    WebSocketTestServer server;
    QStringList log;
    ScribeRealtimeBackend::Configuration configuration{
        QStringLiteral("secret-key"), QUrl(server.url().toString(QUrl::StripTrailingSlash)),
        QStringLiteral("scribe_v2_realtime"), 200,
        DiagnosticSink([this](const QString& line) { log.append(line); })};
    ScribeRealtimeBackend backend{configuration};

    SpeechToTextRequest streamRequest(std::shared_ptr<PcmChunkChannel> stream, qint64 rate = 16000,
                                      QStringList vocabulary = {}, std::optional<QString> language = {})
    {
        return SpeechToTextRequest{SpeechToTextAudio::pcm16Stream(std::move(stream), rate),
                                   std::move(language), std::move(vocabulary)};
    }

    QList<SentChunk> sent() const
    {
        QList<SentChunk> chunks;
        for (const auto& connection : server.connections()) {
            for (const QString& text : connection->textMessages) {
                chunks.append(parseChunk(text));
            }
        }
        return chunks;
    }
};

} // namespace

class ScribeRealtimeBackendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void padsShortRecordingsAndCommitsTheLastChunk_data()
    {
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QList<int>>("sentSizes");
        QTest::addColumn<double>("duration");
        QTest::addColumn<QString>("committingLine");
        QTest::newRow("empty stream")
            << QList<QByteArray>{} << QList<int>{12800} << 0.0
            << QStringLiteral("Scribe Realtime committing. totalBytes=0, finalChunkBytes=12800");
        QTest::newRow("1000 bytes")
            << QList<QByteArray>{QByteArray(1000, 'a')} << QList<int>{12800} << 0.03125
            << QStringLiteral("Scribe Realtime committing. totalBytes=1000, finalChunkBytes=12800");
        QTest::newRow("long enough")
            << QList<QByteArray>{QByteArray(6400, 'a'), QByteArray(6400, 'b'), QByteArray(100, 'c')}
            << QList<int>{6400, 6400, 100} << 12900.0 / 2 / 16000
            << QStringLiteral("Scribe Realtime committing. totalBytes=12900, finalChunkBytes=100");
    }

    void padsShortRecordingsAndCommitsTheLastChunk()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QList<int>, sentSizes);
        QFETCH(double, duration);
        QFETCH(QString, committingLine);
        Fixture fixture;
        answerCommitWith(fixture.server, {committedDanish});
        auto outcome =
            awaitOutcome(fixture.backend.transcribe(fixture.streamRequest(finishedStream(chunks))));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->text, QStringLiteral("hej verden"));
        QCOMPARE(outcome.value->detectedLanguage, QStringLiteral("da"));
        QCOMPARE(outcome.value->audioDurationSeconds, duration);
        QCOMPARE(outcome.value->backend, QStringLiteral("scribe-realtime"));

        const QList<SentChunk> sent = fixture.sent();
        QCOMPARE(sent.size(), sentSizes.size());
        QByteArray audio;
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent[i].audio.size(), sentSizes[i]);
            QCOMPARE(sent[i].commit, i == sent.size() - 1);
            QCOMPARE(sent[i].sampleRate, 16000);
            audio += sent[i].audio;
        }
        const QByteArray recorded = chunks.isEmpty() ? QByteArray() : QByteArrayList(chunks).join();
        QVERIFY(audio.startsWith(recorded));
        QCOMPARE(audio.mid(recorded.size()), QByteArray(audio.size() - recorded.size(), '\0'));
        QVERIFY(fixture.log.contains(committingLine));
        QCOMPARE(fixture.log.last(), QStringLiteral("Scribe Realtime committed. textLength=10, language=da"));
    }

    void holdsOneChunkBackUntilTheNextArrives()
    {
        Fixture fixture;
        answerCommitWith(fixture.server, {committedDanish});
        auto stream = PcmChunkChannel::create();
        auto call = fixture.backend.transcribe(fixture.streamRequest(stream));
        stream->push(QByteArray(6400, 'a'));
        QVERIFY(fixture.server.waitForConnections(1));
        QTest::qWait(100);
        QCOMPARE(fixture.server.textMessageCount(), 0);
        stream->push(QByteArray(6400, 'b'));
        QVERIFY(fixture.server.waitForTextMessages(1));
        QCOMPARE(fixture.sent().first().commit, false);
        QCOMPARE(fixture.sent().first().audio, QByteArray(6400, 'a'));
        stream->finish();
        auto outcome = awaitOutcome(std::move(call));
        QVERIFY(outcome.succeeded());
        QCOMPARE(fixture.sent().size(), 2);
        QCOMPARE(fixture.sent().last().commit, true);
    }

    void requestCarriesTheKeyInAHeaderAndTheQueryInOrder()
    {
        Fixture fixture;
        answerCommitWith(fixture.server, {QStringLiteral(R"({"message_type":"committed_transcript"})")});
        auto outcome = awaitOutcome(fixture.backend.transcribe(
            fixture.streamRequest(finishedStream({}), 16000,
                                  {QStringLiteral("C++"), QStringLiteral(" Lumo "), QStringLiteral("a&b")})));
        QVERIFY(outcome.succeeded());
        QCOMPARE(outcome.value->text, QString());
        QCOMPARE(outcome.value->detectedLanguage, std::nullopt);
        const QNetworkRequest request = fixture.server.connections().first()->request;
        QCOMPARE(request.rawHeader("xi-api-key"), QByteArray("secret-key"));
        QCOMPARE(request.url().path(), QStringLiteral("/v1/speech-to-text/realtime"));
        const QUrlQuery query(request.url());
        QList<QPair<QString, QString>> expected{
            {QStringLiteral("model_id"), QStringLiteral("scribe_v2_realtime")},
            {QStringLiteral("audio_format"), QStringLiteral("pcm_16000")},
            {QStringLiteral("commit_strategy"), QStringLiteral("manual")},
            {QStringLiteral("include_language_detection"), QStringLiteral("true")},
            {QStringLiteral("keyterms"), QStringLiteral("C++")},
            {QStringLiteral("keyterms"), QStringLiteral("Lumo")},
            {QStringLiteral("keyterms"), QStringLiteral("a&b")},
        };
        QCOMPARE(query.queryItems(QUrl::FullyDecoded), expected);
        QVERIFY(!request.url().toString().contains(QLatin1String("secret-key")));
        QCOMPARE(fixture.log.first(), QStringLiteral("Scribe Realtime websocket opened. language=automatic"));
        QCOMPARE(fixture.log.last(),
                 QStringLiteral("Scribe Realtime committed. textLength=0, language=unknown"));
    }

    void socketAddress()
    {
        const QUrl url =
            ScribeRealtimeBackend::socketURL(QUrl(QStringLiteral("https://api.example.test/root")),
                                             QStringLiteral("m"), QStringLiteral("da"), {});
        QCOMPARE(url.scheme(), QStringLiteral("wss"));
        QCOMPARE(url.path(), QStringLiteral("/root/v1/speech-to-text/realtime"));
        QCOMPARE(QUrlQuery(url).queryItemValue(QStringLiteral("language_code")), QStringLiteral("da"));
        QCOMPARE(ScribeRealtimeBackend::socketURL(QUrl(QStringLiteral("wss://h")), {}, {}, {}).scheme(),
                 QStringLiteral("wss"));
    }

    void serverEvents_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("partial then committed")
            << QStringList{QStringLiteral(R"({"message_type":"session_started"})"),
                           QStringLiteral(R"({"message_type":"partial_transcript","text":"hej"})"),
                           QStringLiteral(R"({"message_type":"something_else","text":null})"),
                           committedDanish}
            << QStringLiteral("hej verden") << QString();
        QTest::newRow("error type without detail")
            << QStringList{QStringLiteral(R"({"message_type":"auth_error"})")} << QString()
            << QStringLiteral("Scribe Realtime [auth_error]: ");
        QTest::newRow("error key on another type")
            << QStringList{QStringLiteral(R"({"message_type":"quota","error":"out of credit"})")} << QString()
            << QStringLiteral("Scribe Realtime [quota]: out of credit");
        QTest::newRow("not json") << QStringList{QStringLiteral("nope")} << QString()
                                  << QStringLiteral(
                                         "The data couldn’t be read because it isn’t in the correct format.");
        QTest::newRow("text of the wrong type")
            << QStringList{QStringLiteral(R"({"message_type":"committed_transcript","text":5})")} << QString()
            << QStringLiteral("The data couldn’t be read because it isn’t in the correct format. (text)");
        const auto committed = [](qsizetype length) {
            return QString::fromUtf8(Json::serialize(
                QJsonObject{{QStringLiteral("message_type"), QStringLiteral("committed_transcript")},
                            {QStringLiteral("text"), QString(length, QLatin1Char('c'))}}));
        };
        QTest::newRow("transcript one character too long")
            << QStringList{committed(AnswerLimits::textLength + 1)} << QString()
            << AnswerTooLargeError(AnswerTooLargeError::Kind::transcript, AnswerLimits::textLength)
                   .description();
        QTest::newRow("message past the size limit")
            << QStringList{committed(AnswerLimits::answerBytes)} << QString()
            << AnswerTooLargeError(AnswerTooLargeError::Kind::webSocketMessage, AnswerLimits::answerBytes)
                   .description();
    }

    void serverEvents()
    {
        QFETCH(QStringList, replies);
        QFETCH(QString, text);
        QFETCH(QString, error);
        Fixture fixture;
        answerCommitWith(fixture.server, replies);
        auto outcome = awaitOutcome(fixture.backend.transcribe(fixture.streamRequest(finishedStream({}))));
        if (error.isEmpty()) {
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(outcome.value->text, text);
            QVERIFY(fixture.log.contains(
                QStringLiteral("Scribe Realtime event: partial_transcript, textLength=3")));
        } else {
            QVERIFY2(outcome.errorText().startsWith(error), qPrintable(outcome.errorText()));
            // The failed call drops the connection.
            QTRY_VERIFY(fixture.server.connections().first()->closed);
        }
    }

    void filesAreReadChunkedAndSentWithoutKeyterms()
    {
        Fixture fixture;
        answerCommitWith(fixture.server, {committedDanish});
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("one-second.wav"));
        PCM16WAV::write(QByteArray(32000, '\3'), 16000, path);
        const SpeechToTextRequest request{SpeechToTextAudio::file(QUrl::fromLocalFile(path)),
                                          std::nullopt,
                                          {QStringLiteral("ignored for files")}};
        auto outcome = awaitOutcome(fixture.backend.transcribe(request));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->audioDurationSeconds, 1.0);
        const QList<SentChunk> sent = fixture.sent();
        QCOMPARE(sent.size(), 5);
        for (qsizetype i = 0; i < sent.size(); ++i) {
            QCOMPARE(sent[i].audio.size(), 6400);
            QCOMPARE(sent[i].commit, i == 4);
        }
        QVERIFY(!QUrlQuery(fixture.server.connections().first()->request.url())
                     .hasQueryItem(QStringLiteral("keyterms")));
    }

    void wrongRateIsRefusedBeforeConnecting()
    {
        Fixture fixture;
        auto outcome =
            awaitOutcome(fixture.backend.transcribe(fixture.streamRequest(finishedStream({}), 24000)));
        const auto error = outcome.errorAs<SpeechToTextBackendError>();
        QVERIFY(error);
        QCOMPARE(error->reason(),
                 QStringLiteral("Scribe realtime expects PCM s16le mono at 16000 Hz; received 24000 Hz."));
        QTest::qWait(50);
        QVERIFY(fixture.server.connections().isEmpty());
    }

    void serverCloseAndCancel()
    {
        Fixture closing;
        closing.server.setTextHandler([](WebSocketTestServer::Connection& connection, const QString&) {
            connection.socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("bye"));
        });
        auto closed = awaitOutcome(closing.backend.transcribe(closing.streamRequest(finishedStream({}))));
        QVERIFY(closed.errorAs<WebSocketError>());

        Fixture silent;
        CancellationToken token;
        silent.server.setTextHandler(
            [token](WebSocketTestServer::Connection&, const QString&) { token.cancel(); });
        auto cancelled =
            awaitOutcome(silent.backend.transcribe(silent.streamRequest(finishedStream({})), token));
        QVERIFY(cancelled.errorAs<CancellationError>());
        QCOMPARE(silent.server.connections().size(), 1);
        QTRY_VERIFY(silent.server.connections().first()->closed);
    }

    void silentServerTimesOutAsANetworkFailure_data()
    {
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("upgrade never answered") << false;
        QTest::newRow("silent after the commit") << true;
    }
    void silentServerTimesOutAsANetworkFailure()
    {
        QFETCH(bool, upgraded);
        QTcpServer mute;
        QObject::connect(&mute, &QTcpServer::newConnection, &mute, [&mute] {
            QTcpSocket* socket = mute.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        });
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        Fixture fixture;
        ScribeRealtimeBackend::Configuration configuration = fixture.configuration;
        // The limit that is not under test never runs out.
        configuration.socketTimeouts = upgraded ? WebSocketTimeouts{1h, 200ms} : WebSocketTimeouts{200ms, 1h};
        if (!upgraded) {
            configuration.baseURL = QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort()));
        }
        const ScribeRealtimeBackend backend(configuration);
        auto outcome =
            awaitOutcome(backend.transcribe(fixture.streamRequest(finishedStream({QByteArray(3200, '\2')}))));
        const auto error = outcome.errorAs<WebSocketError>();
        QVERIFY2(error, qPrintable(outcome.errorText()));
        QCOMPARE(error->kind(), WebSocketError::Kind::timedOut);
        QCOMPARE(APIFailureReason::reason(outcome.error), std::optional(APIFailureReason::network()));
        if (upgraded) {
            // The commit was written before the silence began; the server may read it a moment later.
            QTRY_VERIFY(fixture.sent().size() == 1 && fixture.sent().first().commit);
            QTRY_VERIFY(fixture.server.connections().first()->closed);
        }
    }
};

QTEST_GUILESS_MAIN(ScribeRealtimeBackendTest)
#include "tst_ScribeRealtimeBackend.moc"
