#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "Backends/OpenAIRealtimeWhisperBackend.h"
#include "Backends/Realtime/OpenAIRealtimeProtocol.h"
#include "Backends/Upload/PCM16WAV.h"
#include "FinishedStream.h"
#include "Foundation/Json.h"
#include "HttpTestServer.h"
#include "SpeechToText/SpeechToTextBackendError.h"
#include "WebSocketTestServer.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <QUrlQuery>
#include <numeric>

using namespace std::chrono_literals;

namespace {
const QString completed = QStringLiteral("conversation.item.input_audio_transcription.completed");
const QString delta = QStringLiteral("conversation.item.input_audio_transcription.delta");

QString serverEvent(const QString& type, const QJsonObject& extra = {})
{
    QJsonObject object = extra;
    object.insert(QStringLiteral("type"), type);
    return QString::fromUtf8(Json::serialize(object));
}

// Answers the commit with `replies`, in order.
void answerCommitWith(WebSocketTestServer& server, QStringList replies)
{
    server.setTextHandler([replies](WebSocketTestServer::Connection& connection, const QString& text) {
        if (text.contains(QLatin1String("input_audio_buffer.commit"))) {
            for (const QString& reply : replies) {
                connection.socket->sendTextMessage(reply);
            }
        }
    });
}

struct Fixture {
    WebSocketTestServer sockets;
    HttpTestServer uploads;
    QStringList log;

    OpenAIRealtimeWhisperBackend backend(QUrl socketRoot = {}, WebSocketTimeouts socketTimeouts = {})
    {
        return OpenAIRealtimeWhisperBackend(OpenAIRealtimeWhisperBackend::Configuration{
            QStringLiteral("sk-test"),
            socketRoot.isEmpty() ? QUrl(sockets.url().toString(QUrl::StripTrailingSlash)) : socketRoot,
            QStringLiteral("gpt-realtime-whisper"), 200,
            DiagnosticSink([this](const QString& line) { log.append(line); }), uploads.baseUrl(),
            socketTimeouts});
    }

    static SpeechToTextRequest request(std::shared_ptr<PcmChunkChannel> stream,
                                       std::optional<QString> language = {}, QStringList vocabulary = {},
                                       qint64 rate = 16000)
    {
        return SpeechToTextRequest{SpeechToTextAudio::pcm16Stream(std::move(stream), rate),
                                   std::move(language), std::move(vocabulary), MicrophoneProfile::farField,
                                   TranscriptionLatency::high};
    }

    QList<QJsonObject> sentMessages() const
    {
        QList<QJsonObject> messages;
        for (const auto& connection : sockets.connections()) {
            for (const QString& text : connection->textMessages) {
                messages.append(Json::parseObject(text.toUtf8()));
            }
        }
        return messages;
    }

    // Sample counts of every append after Base64 decoding, padding included.
    QList<int> appendedSamples() const
    {
        QList<int> counts;
        for (const QJsonObject& message : sentMessages()) {
            if (message.value(QStringLiteral("type")) == QLatin1String("input_audio_buffer.append")) {
                counts.append(
                    int(QByteArray::fromBase64(message.value(QStringLiteral("audio")).toString().toLatin1())
                            .size() /
                        2));
            }
        }
        return counts;
    }
};
} // namespace

class OpenAIRealtimeWhisperBackendTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void sessionConfiguration()
    {
        const QJsonObject plain = Json::parseObject(OpenAIRealtimeProtocol::sessionUpdateData(
            QStringLiteral("m"), std::nullopt, MicrophoneProfile::nearField, TranscriptionLatency::auto_));
        const QJsonObject expected = Json::parseObject(
            R"({"type":"session.update","session":{"type":"transcription","audio":{"input":{
                "format":{"type":"audio/pcm","rate":24000},"transcription":{"model":"m"},
                "noise_reduction":{"type":"near_field"},"turn_detection":null}}}})");
        QCOMPARE(plain, expected);

        const QJsonObject hinted = Json::parseObject(OpenAIRealtimeProtocol::sessionUpdateData(
            QStringLiteral("m"), QStringLiteral("da"), MicrophoneProfile::farField,
            TranscriptionLatency::high));
        const QJsonObject input = hinted["session"]["audio"]["input"].toObject();
        QCOMPARE(input["transcription"].toObject(),
                 (QJsonObject{{QStringLiteral("model"), QStringLiteral("m")},
                              {QStringLiteral("language"), QStringLiteral("da")},
                              {QStringLiteral("delay"), QStringLiteral("high")}}));
        QCOMPARE(input["noise_reduction"]["type"].toString(), QStringLiteral("far_field"));
        QVERIFY(input.contains(QStringLiteral("turn_detection")) && input["turn_detection"].isNull());
    }

    void socketAddress()
    {
        const QUrl url = OpenAIRealtimeProtocol::requestURL(QUrl(QStringLiteral("https://h.test/p?x=1")));
        QCOMPARE(url.toString(), QStringLiteral("wss://h.test/p/v1/realtime?intent=transcription"));
        QCOMPARE(OpenAIRealtimeProtocol::requestURL(QUrl(QStringLiteral("wss://h.test"))).scheme(),
                 QStringLiteral("wss"));
    }

    // The audio goes out at 24 kHz through one resampler for the whole dictation, so the appends carry as
    // many samples as the input makes (the filter's last ones with the padding, or on their own), none of
    // them empty; a recording shorter than 0.4 s is padded with silence up to it.
    void sendsResampledChunksPaddingAndCommit_data()
    {
        QTest::addColumn<int>("inputBytes");
        QTest::addColumn<int>("samples");
        QTest::newRow("empty stream") << 0 << 9600;
        QTest::newRow("1000 bytes") << 1000 << 9600;
        QTest::newRow("12799 bytes: the padding byte completes the last sample") << 12799 << 9600;
        QTest::newRow("12800 bytes: no padding") << 12800 << 9600;
        QTest::newRow("a second") << 32000 << 24000;
    }

    void sendsResampledChunksPaddingAndCommit()
    {
        QFETCH(int, inputBytes);
        QFETCH(int, samples);
        Fixture fixture;
        answerCommitWith(fixture.sockets,
                         {serverEvent(completed, {{QStringLiteral("transcript"), QStringLiteral(" hej ")}})});
        auto engine = fixture.backend();
        auto outcome = awaitOutcome(engine.transcribe(
            Fixture::request(finishedStream({QByteArray(inputBytes, '\1')}), QStringLiteral("da"))));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->text, QStringLiteral(" hej "));
        QCOMPARE(outcome.value->detectedLanguage, QStringLiteral("da"));
        QCOMPARE(outcome.value->audioDurationSeconds, double(inputBytes / 2) / 16000.0);
        QCOMPARE(outcome.value->backend, QStringLiteral("openai-gpt-realtime-whisper"));

        const QList<int> appended = fixture.appendedSamples();
        QCOMPARE(std::accumulate(appended.cbegin(), appended.cend(), 0), samples);
        QVERIFY(!appended.contains(0));
        const QList<QJsonObject> messages = fixture.sentMessages();
        QCOMPARE(messages.first()["type"].toString(), QStringLiteral("session.update"));
        QCOMPARE(messages.last()["type"].toString(), QStringLiteral("input_audio_buffer.commit"));
        QVERIFY(fixture.log.contains(
            QStringLiteral("OpenAI Realtime Whisper committing. inputBytes=%1").arg(inputBytes)));
        QCOMPARE(fixture.log.first(),
                 QStringLiteral("OpenAI Realtime Whisper websocket opened. language=da"));
        QCOMPARE(fixture.log.last(), QStringLiteral("OpenAI Realtime Whisper completed. textLength=5"));
        const QNetworkRequest request = fixture.sockets.connections().first()->request;
        QCOMPARE(request.rawHeader("Authorization"), QByteArray("Bearer sk-test"));
        QCOMPARE(QUrlQuery(request.url()).toString(), QStringLiteral("intent=transcription"));
        QCOMPARE(fixture.uploads.requests().size(), 0);
    }

    void deltasAndTheCompletedEvent_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("text");
        const QString d1 = serverEvent(delta, {{QStringLiteral("delta"), QStringLiteral("Hej ")}});
        const QString d2 = serverEvent(delta, {{QStringLiteral("delta"), QStringLiteral("verden")}});
        QTest::newRow("accumulated deltas")
            << QStringList{d1, d2, serverEvent(completed)} << QStringLiteral("Hej verden");
        QTest::newRow("final transcript wins")
            << QStringList{d1, d2,
                           serverEvent(completed, {{QStringLiteral("transcript"), QStringLiteral("T")}})}
            << QStringLiteral("T");
        QTest::newRow("other events ignored")
            << QStringList{serverEvent(QStringLiteral("session.created")), d1, serverEvent(completed)}
            << QStringLiteral("Hej ");
    }

    void deltasAndTheCompletedEvent()
    {
        QFETCH(QStringList, replies);
        QFETCH(QString, text);
        Fixture fixture;
        answerCommitWith(fixture.sockets, replies);
        fixture.sockets.setConnectedHandler([](WebSocketTestServer::Connection& connection) {
            connection.socket->sendBinaryMessage("ignored");
        });
        auto engine = fixture.backend();
        auto outcome = awaitOutcome(engine.transcribe(Fixture::request(finishedStream({}))));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->text, text);
        QVERIFY(fixture.log.contains(QStringLiteral("OpenAI Realtime Whisper delta. textLength=4")));
    }

    void failedRunsFallBackToOneUpload_data()
    {
        QTest::addColumn<QStringList>("replies");
        QTest::addColumn<QString>("reason");
        QTest::newRow("server error event")
            << QStringList{serverEvent(QStringLiteral("error"),
                                       {{QStringLiteral("error"),
                                         QJsonObject{{QStringLiteral("message"), QStringLiteral("M")}}}})}
            << QStringLiteral("OpenAI realtime transcription [error]: M");
        QTest::newRow("error object with a type only")
            << QStringList{serverEvent(
                   QStringLiteral("x"),
                   {{QStringLiteral("error"), QJsonObject{{QStringLiteral("type"), QStringLiteral("T")}}}})}
            << QStringLiteral("OpenAI realtime transcription [x]: T");
        QTest::newRow("error type without object")
            << QStringList{serverEvent(QStringLiteral("error"))}
            << QStringLiteral("OpenAI realtime transcription [error]: ");
        QTest::newRow("frame that is not JSON")
            << QStringList{QStringLiteral("nope")} << QStringLiteral("The data couldn’t be read");

        // Answers past the limits: the transcript is counted as the deltas come, not only when it is
        // complete.
        const QString tooLong =
            AnswerTooLargeError(AnswerTooLargeError::Kind::transcript, AnswerLimits::textLength)
                .description();
        const QString tenThousand(10'000, QLatin1Char('d'));
        QStringList deltas;
        for (int i = 0; i <= AnswerLimits::textLength / tenThousand.size(); ++i) {
            deltas.append(serverEvent(delta, {{QStringLiteral("delta"), tenThousand}}));
        }
        deltas.append(serverEvent(completed));
        QTest::newRow("deltas that add up past the limit") << deltas << tooLong;
        QTest::newRow("completed transcript one character too long")
            << QStringList{serverEvent(
                   completed,
                   {{QStringLiteral("transcript"), QString(AnswerLimits::textLength + 1, QLatin1Char('c'))}})}
            << tooLong;
        QTest::newRow("message past the size limit")
            << QStringList{serverEvent(
                   delta, {{QStringLiteral("delta"), QString(AnswerLimits::answerBytes, QLatin1Char('m'))}})}
            << AnswerTooLargeError(AnswerTooLargeError::Kind::webSocketMessage, AnswerLimits::answerBytes)
                   .description();
    }

    void failedRunsFallBackToOneUpload()
    {
        QFETCH(QStringList, replies);
        QFETCH(QString, reason);
        Fixture fixture;
        answerCommitWith(fixture.sockets, replies);
        fixture.uploads.enqueue(ScriptedResponse::json(200, R"({"text":"from upload"})"));
        auto engine = fixture.backend();
        auto outcome = awaitOutcome(engine.transcribe(Fixture::request(
            finishedStream({QByteArray(3200, '\2')}), QStringLiteral("da"), {QStringLiteral("Lumo")})));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->text, QStringLiteral("from upload"));
        QCOMPARE(outcome.value->backend, QStringLiteral("openai-gpt-4o-transcribe"));
        QCOMPARE(fixture.uploads.requests().size(), 1);
        const RecordedRequest upload = fixture.uploads.requests().first();
        QVERIFY(upload.body.contains("gpt-4o-transcribe"));
        QVERIFY(upload.body.contains("name=\"prompt\""));
        QCOMPARE(upload.header("authorization"), QByteArray("Bearer sk-test"));
        const QString fallbackLine = fixture.log.last();
        QVERIFY2(fallbackLine.startsWith(QStringLiteral("OpenAI realtime failed (") + reason),
                 qPrintable(fallbackLine));
        QVERIFY(fallbackLine.endsWith(QStringLiteral("); falling back to gpt-4o-transcribe.")));
        QTRY_VERIFY(fixture.sockets.connections().first()->closed);
    }

    void refusedUpgradeIsReportedAsRejected_data()
    {
        QTest::addColumn<QByteArray>("statusLine");
        QTest::addColumn<QString>("statusText");
        QTest::newRow("401") << QByteArray("401 Unauthorized") << QStringLiteral("(HTTP 401)");
        QTest::newRow("403") << QByteArray("403 Forbidden") << QStringLiteral("(HTTP 403)");
        QTest::newRow("dropped") << QByteArray()
                                 << QStringLiteral(
                                        "(socket closed during upgrade (no HTTP status surfaced))");
    }

    void refusedUpgradeIsReportedAsRejected()
    {
        QFETCH(QByteArray, statusLine);
        QFETCH(QString, statusText);
        QTcpServer refusing;
        QObject::connect(&refusing, &QTcpServer::newConnection, &refusing, [&] {
            QTcpSocket* socket = refusing.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket, statusLine] {
                if (!socket->readAll().contains("\r\n\r\n")) {
                    return;
                }
                if (!statusLine.isEmpty()) {
                    socket->write("HTTP/1.1 " + statusLine + "\r\nContent-Length: 0\r\n\r\n");
                }
                socket->disconnectFromHost();
            });
        });
        QVERIFY(refusing.listen(QHostAddress::LocalHost, 0));
        Fixture fixture;
        fixture.uploads.enqueue(ScriptedResponse::json(200, R"({"text":"ok"})"));
        auto engine = fixture.backend(QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(refusing.serverPort())));
        auto outcome =
            awaitOutcome(engine.transcribe(Fixture::request(finishedStream({QByteArray(3200, '\2')}))));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        const QString line = fixture.log.last();
        QVERIFY2(line.contains(
                     QStringLiteral("rejected the realtime WebSocket for model 'gpt-realtime-whisper' ") +
                     statusText),
                 qPrintable(line));
    }

    void serverCloseAfterTheUpgradeIsNotARejection()
    {
        Fixture fixture;
        fixture.sockets.setTextHandler([](WebSocketTestServer::Connection& connection, const QString& text) {
            if (text.contains(QLatin1String("commit"))) {
                connection.socket->close();
            }
        });
        fixture.uploads.enqueue(ScriptedResponse::json(200, R"({"text":"ok"})"));
        auto engine = fixture.backend();
        auto outcome =
            awaitOutcome(engine.transcribe(Fixture::request(finishedStream({QByteArray(3200, '\2')}))));
        QVERIFY(outcome.succeeded());
        QVERIFY(!fixture.log.last().contains(QLatin1String("rejected")));

        Fixture closingWithReason;
        closingWithReason.sockets.setTextHandler(
            [](WebSocketTestServer::Connection& connection, const QString&) {
                connection.socket->close(QWebSocketProtocol::CloseCodePolicyViolated,
                                         QStringLiteral("model not enabled"));
            });
        closingWithReason.uploads.enqueue(ScriptedResponse::json(200, R"({"text":"ok"})"));
        auto second = closingWithReason.backend();
        QVERIFY(awaitOutcome(second.transcribe(Fixture::request(finishedStream({QByteArray(3200, '\2')}))))
                    .succeeded());
        QVERIFY(closingWithReason.log.last().contains(QStringLiteral(" — model not enabled")));
    }

    void filesGoOverTheSocketAndFallBackToUploadingTheFile()
    {
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("half-second.wav"));
        PCM16WAV::write(QByteArray(16000, '\4'), 16000, path);
        const SpeechToTextRequest request{SpeechToTextAudio::file(QUrl::fromLocalFile(path)),
                                          QStringLiteral("en"),
                                          {QStringLiteral("never sent for files")}};

        Fixture working;
        answerCommitWith(working.sockets,
                         {serverEvent(completed, {{QStringLiteral("transcript"), QStringLiteral("ok")}})});
        auto engine = working.backend();
        auto outcome = awaitOutcome(engine.transcribe(request));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->audioDurationSeconds, 0.5);
        const QList<int> appended = working.appendedSamples();
        QCOMPARE(std::accumulate(appended.cbegin(), appended.cend(), 0), 12000);

        Fixture failing;
        answerCommitWith(failing.sockets, {serverEvent(QStringLiteral("error"))});
        failing.uploads.enqueue(ScriptedResponse::json(200, R"({"text":"uploaded"})"));
        auto second = failing.backend();
        auto fallback = awaitOutcome(second.transcribe(request));
        QVERIFY2(fallback.succeeded(), qPrintable(fallback.errorText()));
        QCOMPARE(fallback.value->text, QStringLiteral("uploaded"));
        const RecordedRequest upload = failing.uploads.requests().first();
        QVERIFY(upload.body.contains("half-second.wav"));
        QVERIFY(!upload.body.contains("name=\"prompt\""));
    }

    void cancelledCallsNeverUpload()
    {
        Fixture fixture;
        CancellationToken token;
        fixture.sockets.setTextHandler([token](WebSocketTestServer::Connection&, const QString& text) {
            if (text.contains(QLatin1String("input_audio_buffer.commit"))) {
                token.cancel();
            }
        });
        auto engine = fixture.backend();
        auto outcome = awaitOutcome(engine.transcribe(Fixture::request(finishedStream({})), token));
        QVERIFY(outcome.errorAs<CancellationError>());
        QTest::qWait(100);
        QCOMPARE(fixture.uploads.requests().size(), 0);
        QCOMPARE(fixture.sockets.connections().size(), 1);
        QTRY_VERIFY(fixture.sockets.connections().first()->closed);
    }

    // A server that accepts the connection and then says nothing must not hold the dictation for longer than
    // the socket's time-out before the upload takes over. The limit that is not under test never runs out.
    void silentServerFallsBackAfterTheSocketTimeOut_data()
    {
        QTest::addColumn<bool>("upgraded");
        QTest::newRow("upgrade never answered") << false;
        QTest::newRow("silent after the commit") << true;
    }
    void silentServerFallsBackAfterTheSocketTimeOut()
    {
        QFETCH(bool, upgraded);
        QTcpServer mute;
        QObject::connect(&mute, &QTcpServer::newConnection, &mute, [&mute] {
            QTcpSocket* socket = mute.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
        });
        QVERIFY(mute.listen(QHostAddress::LocalHost, 0));
        Fixture fixture;
        fixture.uploads.enqueue(ScriptedResponse::json(200, R"({"text":"from upload"})"));
        const QUrl root =
            upgraded ? QUrl() : QUrl(QStringLiteral("ws://127.0.0.1:%1").arg(mute.serverPort()));
        auto engine =
            fixture.backend(root, upgraded ? WebSocketTimeouts{1h, 200ms} : WebSocketTimeouts{200ms, 1h});
        auto outcome =
            awaitOutcome(engine.transcribe(Fixture::request(finishedStream({QByteArray(3200, '\2')}))));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        QCOMPARE(outcome.value->text, QStringLiteral("from upload"));
        QCOMPARE(fixture.uploads.requests().size(), 1);
        QVERIFY2(
            fixture.log.last().startsWith(QStringLiteral("OpenAI realtime failed (The request timed out.")),
            qPrintable(fixture.log.last()));
        if (upgraded) {
            // The commit was written before the silence began; the server may read it a moment later.
            QTRY_VERIFY(fixture.sentMessages().size() > 0 &&
                        fixture.sentMessages().last()["type"].toString() == "input_audio_buffer.commit");
            QTRY_VERIFY(fixture.sockets.connections().first()->closed);
        }
    }

    void wrongRateIsRefusedBeforeConnecting()
    {
        Fixture fixture;
        auto engine = fixture.backend();
        auto outcome = awaitOutcome(engine.transcribe(Fixture::request(finishedStream({}), {}, {}, 24000)));
        const auto error = outcome.errorAs<SpeechToTextBackendError>();
        QVERIFY(error);
        QCOMPARE(error->reason(),
                 QStringLiteral(
                     "OpenAI realtime transcription expects PCM s16le mono at 16000 Hz; received 24000 Hz."));
        QTest::qWait(50);
        QVERIFY(fixture.sockets.connections().isEmpty());
        QCOMPARE(fixture.uploads.requests().size(), 0);
    }
};

QTEST_GUILESS_MAIN(OpenAIRealtimeWhisperBackendTest)
#include "tst_OpenAIRealtimeWhisperBackend.moc"
