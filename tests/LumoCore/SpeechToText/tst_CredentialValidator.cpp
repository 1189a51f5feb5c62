#include "AsyncTest.h"
#include "CoarseTimerTrap.h"
#include "Foundation/Json.h"
#include "HttpTestServer.h"
#include "Platform/PrivateTempFolder.h"
#include "SpeechToText/CredentialValidator.h"

#include <QDir>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QtEndian>

using namespace std::chrono_literals;
using Provider = CredentialValidator::Provider;

Q_DECLARE_METATYPE(APIFailureReason)
Q_DECLARE_METATYPE(std::optional<APIFailureReason>)

char* toString(const std::optional<APIFailureReason>& reason)
{
    if (!reason) {
        return qstrdup("none (the key works)");
    }
    return qstrdup(qPrintable(QStringLiteral("kind %1 status %2 message %3")
                                  .arg(int(reason->kind))
                                  .arg(reason->status.value_or(-1))
                                  .arg(reason->message.value_or(QStringLiteral("none")))));
}

namespace {
CredentialValidator::Endpoints at(const HttpTestServer& server)
{
    CredentialValidator::Endpoints endpoints;
    endpoints.openAIRoot = endpoints.groqRoot = endpoints.elevenLabsRoot = endpoints.anthropicRoot =
        endpoints.geminiRoot = server.baseUrl();
    return endpoints;
}

std::optional<APIFailureReason> validate(Provider provider, const QString& key,
                                         const CredentialValidator::Endpoints& endpoints)
{
    const auto outcome = awaitOutcome(CredentialValidator::validate(provider, key, endpoints));
    if (!outcome.succeeded()) {
        qFatal("validate threw: %s", qPrintable(outcome.errorText()));
    }
    return *outcome.value;
}

QStringList silenceFiles()
{
    return QDir(PrivateTempFolder::path()).entryList({QStringLiteral("lumo-credcheck-*")}, QDir::Files);
}
} // namespace

class CredentialValidatorTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void providersByRawValue()
    {
        QStringList raws;
        for (const Provider provider : CredentialValidator::allProviders()) {
            raws.append(CredentialValidator::rawValue(provider));
            QCOMPARE(CredentialValidator::providerFromRaw(raws.last()), std::optional(provider));
        }
        QCOMPARE(raws, (QStringList{"openAI", "groq", "elevenLabs", "anthropic", "gemini"}));
        QCOMPARE(CredentialValidator::providerFromRaw("openai"), std::nullopt);
    }

    void blankKeysAreInvalidWithoutTraffic()
    {
        HttpTestServer server;
        for (const Provider provider : CredentialValidator::allProviders()) {
            QCOMPARE(validate(provider, QStringLiteral(" \n\t "), at(server)),
                     std::optional(APIFailureReason::invalidKey()));
        }
        QTest::qWait(50);
        QCOMPARE(server.requests().size(), 0);
    }

    void probesSendTheKeyInHeadersOnly_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QList<QByteArray>>("headers"); // name, value, name, value...
        QTest::newRow("groq") << Provider::groq << "/openai/v1/models"
                              << QList<QByteArray>{"authorization", "Bearer k-123"};
        QTest::newRow("elevenLabs") << Provider::elevenLabs << "/v1/user"
                                    << QList<QByteArray>{"xi-api-key", "k-123"};
        QTest::newRow("anthropic") << Provider::anthropic << "/v1/models"
                                   << QList<QByteArray>{"x-api-key", "k-123", "anthropic-version",
                                                        "2023-06-01"};
        QTest::newRow("gemini") << Provider::gemini << "/v1beta/models"
                                << QList<QByteArray>{"x-goog-api-key", "k-123"};
    }
    void probesSendTheKeyInHeadersOnly()
    {
        QFETCH(Provider, provider);
        QFETCH(QString, path);
        QFETCH(QList<QByteArray>, headers);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(200, "[]"));
        QCOMPARE(validate(provider, QStringLiteral(" k-123\n"), at(server)), std::nullopt);
        QCOMPARE(server.requests().size(), 1);
        const RecordedRequest& request = server.requests().at(0);
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, path);
        QVERIFY(request.query.isEmpty());
        for (qsizetype i = 0; i + 1 < headers.size(); i += 2) {
            QCOMPARE(request.header(headers[i]), headers[i + 1]);
        }
        QVERIFY(request.body.isEmpty());
    }

    void getProbeReplies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<APIFailureReason>>("expected");
        QTest::newRow("200") << 200 << QByteArray("{}") << std::optional<APIFailureReason>();
        QTest::newRow("299 with any body")
            << 299 << QByteArray("\xff", 1) << std::optional<APIFailureReason>();
        QTest::newRow("401") << 401 << QByteArray(R"({"error":"x"})")
                             << std::optional(APIFailureReason::invalidKey());
        QTest::newRow("429 billing") << 429 << QByteArray("check your billing")
                                     << std::optional(APIFailureReason::insufficientQuota());
        QTest::newRow("429") << 429 << QByteArray("later") << std::optional(APIFailureReason::rateLimited());
        QTest::newRow("404 with message") << 404 << QByteArray(R"({"error":{"message":"gone"}})")
                                          << std::optional(APIFailureReason::other(404, "gone"));
        QTest::newRow("400 body not utf-8 reads as empty")
            << 400 << QByteArray("\xff billing", 9) << std::optional(APIFailureReason::other(400, {}));
        QTest::newRow("503") << 503 << QByteArray() << std::optional(APIFailureReason::server());
    }
    void getProbeReplies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<APIFailureReason>, expected);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(status, body));
        QCOMPARE(validate(Provider::groq, QStringLiteral("k"), at(server)), expected);
    }

    void unreachableAndBrokenRequests()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        CredentialValidator::Endpoints endpoints;
        endpoints.anthropicRoot = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        QCOMPARE(validate(Provider::anthropic, QStringLiteral("k"), endpoints),
                 std::optional(APIFailureReason::network()));

        // A key with a line break inside cannot be sent; the transport refuses it before any traffic.
        HttpTestServer server;
        QCOMPARE(validate(Provider::groq, QStringLiteral("a\nb"), at(server)),
                 std::optional(APIFailureReason::network()));
        QCOMPARE(server.requests().size(), 0);
    }

    // Each limit ends a slow probe, and never before its time: Qt's default timers may fire up to 5 % early.
    void slowProvidersEndAsNetwork_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::addColumn<int>("requestTimeoutMs");
        QTest::addColumn<int>("deadlineMs");
        QTest::newRow("request's own time-out") << Provider::elevenLabs << 3000 << 3600000;
        QTest::newRow("deadline before the request time-out") << Provider::elevenLabs << 3600000 << 3000;
        QTest::newRow("openai upload past the deadline") << Provider::openAI << 3600000 << 3000;
    }
    void slowProvidersEndAsNetwork()
    {
        QFETCH(Provider, provider);
        QFETCH(int, requestTimeoutMs);
        QFETCH(int, deadlineMs);
        HttpTestServer server;
        ScriptedResponse stall;
        stall.stall = true;
        server.setDefaultResponse(stall);
        CredentialValidator::Endpoints endpoints = at(server);
        endpoints.requestTimeout = std::chrono::milliseconds(requestTimeoutMs);
        endpoints.deadline = std::chrono::milliseconds(deadlineMs);
        const QStringList before = silenceFiles();
        const QElapsedTimer clock = CoarseTimerTrap::startJustAfterAWholeSecond();
        QCOMPARE(validate(provider, QStringLiteral("k"), endpoints),
                 std::optional(APIFailureReason::network()));
        const qint64 elapsed = clock.elapsed();
        QVERIFY2(elapsed >= 3000, qPrintable(QStringLiteral("a 3 s limit ended after %1 ms").arg(elapsed)));
        // A short limit may run out before the probe has reached the server on a busy machine, so only the
        // cancelled probe below can count on its arrival; either way it is never sent twice.
        QVERIFY(server.requests().size() <= 1);
        QCOMPARE(silenceFiles(), before);
        QTRY_COMPARE(server.openConnections(), 0);
    }

    // A probe cancelled while the provider holds its request: the upload is dropped, its file removed.
    void cancellingReportsNetwork_data()
    {
        QTest::addColumn<Provider>("provider");
        QTest::newRow("openai upload") << Provider::openAI;
        QTest::newRow("read-only request") << Provider::gemini;
    }
    void cancellingReportsNetwork()
    {
        QFETCH(Provider, provider);
        HttpTestServer server;
        ScriptedResponse stall;
        stall.stall = true;
        server.setDefaultResponse(stall);
        CancellationToken token;
        connect(&server, &HttpTestServer::requestReceived, this, [token] { token.cancel(); });
        const QStringList before = silenceFiles();
        const auto outcome = awaitOutcome(CredentialValidator::validate(provider, "k", at(server), token));
        QVERIFY(outcome.succeeded());
        QCOMPARE(*outcome.value, std::optional(APIFailureReason::network()));
        QCOMPARE(server.requests().size(), 1);
        QCOMPARE(silenceFiles(), before);
        QTRY_COMPARE(server.openConnections(), 0);
    }

    void openAIProbeTranscribesASecondOfSilence_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::optional<APIFailureReason>>("expected");
        QTest::newRow("empty transcript")
            << 200 << QByteArray(R"({"text":""})") << std::optional<APIFailureReason>();
        QTest::newRow("not a transcription reply")
            << 200 << QByteArray(R"({"data":[]})")
            << std::optional(APIFailureReason::other(
                   {}, JsonError(JsonError::Kind::keyNotFound, "text").description()));
        QTest::newRow("401") << 401 << QByteArray("bad") << std::optional(APIFailureReason::invalidKey());
        QTest::newRow("429 insufficient_quota")
            << 429 << QByteArray(R"({"error":{"code":"insufficient_quota"}})")
            << std::optional(APIFailureReason::insufficientQuota());
    }
    void openAIProbeTranscribesASecondOfSilence()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(std::optional<APIFailureReason>, expected);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(status, body));
        const QStringList before = silenceFiles();
        const std::optional<APIFailureReason> result =
            validate(Provider::openAI, QStringLiteral("\tsk-1 "), at(server));
        QCOMPARE(result, expected);
        QCOMPARE(silenceFiles(), before);
        const RecordedRequest& request = server.requests().at(0);
        QCOMPARE(request.path, QStringLiteral("/v1/audio/transcriptions"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer sk-1"));
        QVERIFY(request.body.contains("name=\"model\"\r\n\r\ngpt-4o-mini-transcribe\r\n"));
        QVERIFY(!request.body.contains("name=\"language\""));
        QVERIFY(!request.body.contains("name=\"prompt\""));
        const qsizetype wav = request.body.indexOf("RIFF");
        QVERIFY(wav > 0);
        QCOMPARE(qFromLittleEndian<quint32>(request.body.constData() + wav + 40), 32000u);
        QCOMPARE(request.body.mid(wav + 44, 32000), QByteArray(32000, '\0'));
        QVERIFY(QRegularExpression("filename=\"lumo-credcheck-[0-9A-F-]{36}\\.wav\"")
                    .match(QString::fromLatin1(request.body.left(wav)))
                    .hasMatch());
    }
};

QTEST_GUILESS_MAIN(CredentialValidatorTest)
#include "tst_CredentialValidator.moc"
