#include "AnswerLimits.h"
#include "AnswerTooLargeError.h"
#include "AsyncTest.h"
#include "Foundation/Json.h"
#include "HttpTestServer.h"
#include "Intelligence/AnthropicChatClient.h"
#include "Intelligence/DictationModeProcessor.h"
#include "Intelligence/OpenAICompatibleChatClient.h"
#include "Network/TransportError.h"
#include "ReadyChatClient.h"

#include <QJsonDocument>
#include <QTest>

namespace {
const QByteArray kOpenAIReply =
    R"({"choices":[{"message":{"role":"assistant","content":"Hello."},"finish_reason":"stop"}]})";
const QByteArray kAnthropicReply =
    R"({"content":[{"type":"text","text":"Hello."}],"stop_reason":"end_turn"})";

std::shared_ptr<const ChatClient> makeClient(const QString& kind, const QUrl& base, const QString& key,
                                             HTTPTransport transport)
{
    if (kind == u"openai") {
        return std::make_shared<OpenAICompatibleChatClient>("openai", base, key, "gpt-4o-mini", 4096, 0.3,
                                                            std::move(transport));
    }
    return std::make_shared<AnthropicChatClient>("anthropic", base, key, "claude-haiku-4-5-20251001", 4096,
                                                 0.3, std::move(transport));
}

Outcome<QString> completeOnce(const ChatClient& client, CancellationToken token = {})
{
    return awaitOutcome(client.complete("Be brief.", "Hi", token));
}

QJsonObject bodyOf(const RecordedRequest& request)
{
    return QJsonDocument::fromJson(request.body).object();
}

QList<QByteArray> headerNames(const RecordedRequest& request)
{
    QList<QByteArray> names;
    for (const auto& header : request.headers) {
        names.append(header.first);
    }
    return names;
}
} // namespace

class HTTPChatClientsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The exchange both clients share: which statuses and bodies succeed, and what each failure reads.
    void exchange_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result"); // the reply, or the failure's description
        for (const QString& kind : {QStringLiteral("openai"), QStringLiteral("anthropic")}) {
            const QByteArray ok = kind == u"openai" ? kOpenAIReply : kAnthropicReply;
            const auto row = [&](const char* name) {
                return &QTest::newRow(qPrintable(kind + QStringLiteral(": ") + QLatin1String(name)));
            };
            *row("200") << kind << 200 << ok << "Hello.";
            *row("299") << kind << 299 << ok << "Hello.";
            *row("300") << kind << 300 << QByteArray("many") << "Chat completion HTTP 300: many";
            *row("401") << kind << 401 << QByteArray("bad") << "Chat completion HTTP 401: bad";
            *row("500, empty body") << kind << 500 << QByteArray() << "Chat completion HTTP 500: ";
            *row("400, not UTF-8") << kind << 400 << QByteArray("\xff\xfe\xfd")
                                   << "Chat completion HTTP 400: <3 bytes>";
            *row("429, JSON error body") << kind << 429 << QByteArray(R"({"error":"slow down"})")
                                         << R"(Chat completion HTTP 429: {"error":"slow down"})";
            *row("200, not JSON") << kind << 200 << QByteArray("secret-looking text")
                                  << "The data couldn’t be read because it isn’t in the correct format.";
        }
    }

    void exchange()
    {
        QFETCH(QString, kind);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(status, body));
        const auto client = makeClient(kind, server.baseUrl(), "k", timeoutHTTPTransport(25, 60));
        const Outcome<QString> outcome = completeOnce(*client);
        if (outcome.succeeded()) {
            QCOMPARE(*outcome.value, result);
        } else {
            QVERIFY2(outcome.errorText().startsWith(result), qPrintable(outcome.errorText()));
            if (status == 200) {
                // A body that does not decode never shows up in the error text.
                QVERIFY(!outcome.errorAs<ChatClientError>());
                QVERIFY(!outcome.errorText().contains("secret"));
            }
        }
        QCOMPARE(server.requests().size(), 1);
    }

    void openAIRequest_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<std::optional<QString>>("key");
        QTest::addColumn<QByteArray>("authorization"); // empty: no header at all
        QTest::newRow("key") << "/v1" << std::optional<QString>("sk-1") << QByteArray("Bearer sk-1");
        QTest::newRow("no key, trailing slash") << "/v1/" << std::optional<QString>() << QByteArray();
        QTest::newRow("empty key") << "/v1" << std::optional<QString>("") << QByteArray();
        // A blank key is still a key; HTTP drops the space at the end of a header value on the way.
        QTest::newRow("blank key") << "/v1" << std::optional<QString>(" ") << QByteArray("Bearer");
    }

    void openAIRequest()
    {
        QFETCH(QString, base);
        QFETCH(std::optional<QString>, key);
        QFETCH(QByteArray, authorization);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(200, kOpenAIReply));
        QUrl url = server.baseUrl();
        url.setPath(base);
        const OpenAICompatibleChatClient client("groq", url, key, "llama-3.3-70b-versatile", 4096, 0.3,
                                                timeoutHTTPTransport(25, 60));
        QCOMPARE(awaitOutcome(client.complete("", "<<<TRANSCRIPT\nhi\nTRANSCRIPT")).value, QString("Hello."));

        const RecordedRequest& request = server.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QString("/v1/chat/completions"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QCOMPARE(headerNames(request).contains("authorization"), !authorization.isEmpty());
        QCOMPARE(request.header("authorization"), authorization);
        const QJsonObject expected = Json::parseObject(
            R"({"model":"llama-3.3-70b-versatile","max_tokens":4096,"temperature":0.3,"messages":[)"
            R"({"role":"system","content":""},{"role":"user","content":"<<<TRANSCRIPT\nhi\nTRANSCRIPT"}]})");
        QCOMPARE(bodyOf(request), expected);
        QCOMPARE(bodyOf(request).value("max_tokens").type(), QJsonValue::Double);
    }

    void replies_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("result"); // the reply, or part of the failure's description
        const QString empty = ChatClientError::emptyCompletion().description();
        const QString truncated = ChatClientError::truncated().description();
        const QString missing = QStringLiteral("because it is missing");
        const QString format = QStringLiteral("isn’t in the correct format");
        QTest::newRow("openai: cut off")
            << QString("openai")
            << QByteArray(
                   R"({"choices":[{"message":{"role":"assistant","content":"Half"},"finish_reason":"length"}]})")
            << truncated;
        QTest::newRow("openai: LENGTH is no cut")
            << QString("openai")
            << QByteArray(
                   R"({"choices":[{"message":{"role":"assistant","content":"All"},"finish_reason":"LENGTH"}]})")
            << "All";
        QTest::newRow("openai: finish reason absent")
            << QString("openai") << QByteArray(R"({"choices":[{"message":{"role":"a","content":"x"}}]})")
            << "x";
        QTest::newRow("openai: finish reason null")
            << QString("openai")
            << QByteArray(R"({"choices":[{"message":{"role":"a","content":"x"},"finish_reason":null}]})")
            << "x";
        QTest::newRow("openai: blank content returned as it is")
            << QString("openai")
            << QByteArray(R"({"choices":[{"message":{"role":"a","content":"  "}}],"usage":{}})") << "  ";
        QTest::newRow("openai: second choice never used")
            << QString("openai")
            << QByteArray(
                   R"({"choices":[{"message":{"role":"a","content":"one"}},{"message":{"role":"a","content":"two"}}]})")
            << "one";
        QTest::newRow("openai: no choices") << QString("openai") << QByteArray(R"({"choices":[]})") << empty;
        QTest::newRow("openai: empty content")
            << QString("openai") << QByteArray(R"({"choices":[{"message":{"role":"a","content":""}}]})")
            << empty;
        QTest::newRow("openai: null content")
            << QString("openai") << QByteArray(R"({"choices":[{"message":{"role":"a","content":null}}]})")
            << missing;
        QTest::newRow("openai: message without role")
            << QString("openai") << QByteArray(R"({"choices":[{"message":{"content":"x"}}]})") << missing;
        QTest::newRow("openai: choices missing")
            << QString("openai") << QByteArray(R"({"id":"x"})") << missing;
        QTest::newRow("openai: finish reason not text")
            << QString("openai")
            << QByteArray(R"({"choices":[{"message":{"role":"a","content":"x"},"finish_reason":1}]})")
            << format;
        QTest::newRow("anthropic: blocks joined directly")
            << QString("anthropic")
            << QByteArray(R"({"content":[{"type":"text","text":"Hel"},{"type":"text","text":"lo "}]})")
            << "Hello ";
        QTest::newRow("anthropic: other blocks skipped")
            << QString("anthropic")
            << QByteArray(
                   R"({"content":[{"type":"thinking","thinking":"hm"},{"type":"tool_use","id":"t"},)"
                   R"({"type":"text"},{"type":"text","text":null},{"type":"text","text":"Yes"}],"stop_reason":"end_turn"})")
            << "Yes";
        QTest::newRow("anthropic: cut off")
            << QString("anthropic")
            << QByteArray(R"({"content":[{"type":"text","text":"Half"}],"stop_reason":"max_tokens"})")
            << truncated;
        QTest::newRow("anthropic: no stop reason")
            << QString("anthropic")
            << QByteArray(R"({"content":[{"type":"text","text":"x"}],"stop_reason":null})") << "x";
        QTest::newRow("anthropic: no blocks")
            << QString("anthropic") << QByteArray(R"({"content":[]})") << empty;
        QTest::newRow("anthropic: empty blocks")
            << QString("anthropic") << QByteArray(R"({"content":[{"type":"text","text":""}]})") << empty;
        QTest::newRow("anthropic: block without type")
            << QString("anthropic") << QByteArray(R"({"content":[{"text":"x"}]})") << "because it is missing";
        QTest::newRow("anthropic: content missing")
            << QString("anthropic") << QByteArray(R"({"stop_reason":"end_turn"})") << "because it is missing";
    }

    void replies()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(QString, result);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(200, body));
        const auto client = makeClient(kind, server.baseUrl(), "k", timeoutHTTPTransport(25, 60));
        const Outcome<QString> outcome = completeOnce(*client);
        QVERIFY2(outcome.succeeded() ? *outcome.value == result : outcome.errorText().contains(result),
                 qPrintable(outcome.succeeded() ? *outcome.value : outcome.errorText()));
    }

    void anthropicRequest_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("key") << "sk-ant-1";
        QTest::newRow("empty key still sent") << "";
    }

    void anthropicRequest()
    {
        QFETCH(QString, key);
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(200, kAnthropicReply));
        const AnthropicChatClient client("anthropic", server.baseUrl(), key, "claude-haiku-4-5-20251001",
                                         4096, 0.3, timeoutHTTPTransport(25, 60));
        QCOMPARE(awaitOutcome(client.complete("", "question")).value, QString("Hello."));

        const RecordedRequest& request = server.requests().at(0);
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path, QString("/v1/messages"));
        const QList<QByteArray> names = headerNames(request);
        QVERIFY(names.contains("x-api-key"));
        QCOMPARE(request.header("x-api-key"), key.toUtf8());
        QCOMPARE(request.header("anthropic-version"), QByteArray("2023-06-01"));
        QCOMPARE(request.header("content-type"), QByteArray("application/json"));
        QVERIFY(names.indexOf("content-type") < names.indexOf("x-api-key"));
        QVERIFY(names.indexOf("x-api-key") < names.indexOf("anthropic-version"));
        QVERIFY(!names.contains("authorization"));
        const QJsonObject expected = Json::parseObject(
            R"({"model":"claude-haiku-4-5-20251001","max_tokens":4096,"temperature":0.3,"system":"",)"
            R"("messages":[{"role":"user","content":"question"}]})");
        QCOMPARE(bodyOf(request), expected);
    }

    void failuresWithoutAResponse_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("failure"); // "timedOut", "cancelled", "lost"
        QTest::addColumn<double>("requestTimeout");
        QTest::addColumn<double>("resourceTimeout");
        QTest::addColumn<bool>("stall");
        for (const QString& kind : {QStringLiteral("openai"), QStringLiteral("anthropic")}) {
            QTest::addRow("%s: silent server, request time-out", qPrintable(kind))
                << kind << "timedOut" << 0.2 << 60.0 << true;
            QTest::addRow("%s: slow reply, resource time-out", qPrintable(kind))
                << kind << "timedOut" << 5.0 << 0.3 << false;
            QTest::addRow("%s: silent server, cancelled", qPrintable(kind))
                << kind << "cancelled" << 60.0 << 60.0 << true;
        }
    }

    void failuresWithoutAResponse()
    {
        QFETCH(QString, kind);
        QFETCH(QString, failure);
        QFETCH(double, requestTimeout);
        QFETCH(double, resourceTimeout);
        QFETCH(bool, stall);
        HttpTestServer server;
        ScriptedResponse response =
            ScriptedResponse::json(200, kind == u"openai" ? kOpenAIReply : kAnthropicReply);
        response.stall = stall;
        // Data keeps arriving well within the idle limit, but the whole reply takes far longer than allowed.
        response.dripBytes = 1;
        response.dripIntervalMs = 100;
        server.enqueue(response);
        const auto client = makeClient(kind, server.baseUrl(), "secret-key",
                                       timeoutHTTPTransport(requestTimeout, resourceTimeout));
        CancellationToken token;
        if (failure == u"cancelled") {
            connect(&server, &HttpTestServer::requestReceived, this, [token] { token.cancel(); });
        }
        const Outcome<QString> outcome = completeOnce(*client, token);
        QVERIFY(!outcome.succeeded());
        if (failure == u"cancelled") {
            QVERIFY(outcome.errorAs<CancellationError>());
        } else {
            const auto error = outcome.errorAs<TransportError>();
            QVERIFY2(error, qPrintable(outcome.errorText()));
            QCOMPARE(error->kind(), TransportError::Kind::timedOut);
        }
        QVERIFY(!outcome.errorText().contains("secret-key"));
    }

    // A provider closes its kept connection when it likes, also as the next prompt arrives, before a word of
    // the answer: the prompt then goes again, once, on a new connection, and the dictation gets its answer.
    void aPromptOnAKeptConnectionClosedAsItArrivesIsSentAgain()
    {
        HttpTestServer server;
        ScriptedResponse kept = ScriptedResponse::json(200, kOpenAIReply);
        kept.keepConnection = true;
        ScriptedResponse closed;
        closed.closeAfterRequest = true;
        server.enqueue(kept);
        server.enqueue(closed);
        server.setDefaultResponse(kept);
        const auto client = makeClient("openai", server.baseUrl(), "k", timeoutHTTPTransport(25, 60));
        for (int prompt = 0; prompt < 2; ++prompt) {
            const Outcome<QString> outcome = completeOnce(*client);
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
            QCOMPARE(*outcome.value, QStringLiteral("Hello."));
        }
        QCOMPARE(server.requests().size(), 3);
        QCOMPARE(server.acceptedConnections(), 2);
        QCOMPARE(server.requests().at(2).body, server.requests().at(1).body);
    }

    void aBrokenReplyIsNoReply()
    {
        HttpTestServer server;
        ScriptedResponse response = ScriptedResponse::json(200, kOpenAIReply);
        response.closeMidBody = true;
        server.enqueue(response);
        const auto client = makeClient("openai", server.baseUrl(), "k", timeoutHTTPTransport(25, 60));
        const Outcome<QString> outcome = completeOnce(*client);
        QVERIFY(!outcome.succeeded());
        QVERIFY(!outcome.errorText().contains("assistant"));
    }

    void redirectsStayOnTheSameOrigin()
    {
        HttpTestServer elsewhere;
        HttpTestServer server;
        ScriptedResponse away = ScriptedResponse::json(307, "");
        away.headers.append({"Location", elsewhere.baseUrl().toEncoded() + "/v1/messages"});
        server.enqueue(away);
        const auto client =
            makeClient("anthropic", server.baseUrl(), "secret-key", timeoutHTTPTransport(25, 60));
        const Outcome<QString> outcome = completeOnce(*client);
        QCOMPARE(outcome.errorText(), QString("Chat completion HTTP 307: "));
        QCOMPARE(elsewhere.requests().size(), 0);

        ScriptedResponse moved = ScriptedResponse::json(308, "");
        moved.headers.append(QPair<QByteArray, QByteArray>("Location", "/v2/messages"));
        server.enqueue(moved);
        server.enqueue(ScriptedResponse::json(200, kAnthropicReply));
        QCOMPARE(completeOnce(*client).value, QString("Hello."));
        QCOMPARE(server.requests().last().path, QString("/v2/messages"));
        QCOMPARE(server.requests().last().header("x-api-key"), QByteArray("secret-key"));
    }

    void aKeyThatWouldSplitTheHeaderIsNotSent()
    {
        HttpTestServer server;
        const auto client =
            makeClient("openai", server.baseUrl(), "sk-1\r\nX-Evil: 1", timeoutHTTPTransport(25, 60));
        const Outcome<QString> outcome = completeOnce(*client);
        QCOMPARE(outcome.errorAs<TransportError>().value().kind(), TransportError::Kind::invalidHeader);
        QVERIFY(!outcome.errorText().contains("sk-1"));
        QCOMPARE(server.requests().size(), 0);
    }

    void eachTransportHasItsOwnSession()
    {
        HttpTestServer server;
        server.setHandler([](const RecordedRequest&) {
            ScriptedResponse response = ScriptedResponse::json(200, kOpenAIReply);
            response.headers.append(QPair<QByteArray, QByteArray>("Set-Cookie", "session=one; Path=/"));
            return response;
        });
        const HTTPTransport first = timeoutHTTPTransport(25, 60);
        const auto a = makeClient("openai", server.baseUrl(), "", first);
        const auto b = makeClient("openai", server.baseUrl(), "", first);
        const auto c = makeClient("openai", server.baseUrl(), "", timeoutHTTPTransport(25, 60));
        QVERIFY(completeOnce(*a).succeeded());
        QVERIFY(completeOnce(*b).succeeded());
        QVERIFY(completeOnce(*c).succeeded());
        QCOMPARE(server.requests().at(0).header("cookie"), QByteArray());
        QCOMPARE(server.requests().at(1).header("cookie"), QByteArray("session=one"));
        QCOMPARE(server.requests().at(2).header("cookie"), QByteArray());
    }

    // A model's answer past the limits, too long as text or without end on the wire, is a model failure like
    // any other: the dictation goes on with the raw transcript and says why.
    void anAnswerPastTheLimitFallsBackToTheTranscript_data()
    {
        const QString longText(AnswerLimits::textLength + 1, QLatin1Char('a'));
        const QString tooLong =
            AnswerTooLargeError(AnswerTooLargeError::Kind::completion, AnswerLimits::textLength)
                .description();
        const QString endless =
            AnswerTooLargeError(AnswerTooLargeError::Kind::httpBody, AnswerLimits::answerBytes).description();
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("endlessBody");
        QTest::addColumn<QString>("reason");
        QTest::newRow("openai: a text one character too long")
            << "openai"
            << Json::serialize(QJsonObject{
                   {"choices", QJsonArray{QJsonObject{
                                   {"message", QJsonObject{{"role", "assistant"}, {"content", longText}}},
                                   {"finish_reason", "stop"}}}}})
            << false << tooLong;
        QTest::newRow("anthropic: a text one character too long")
            << "anthropic"
            << Json::serialize(
                   QJsonObject{{"content", QJsonArray{QJsonObject{{"type", "text"}, {"text", longText}}}},
                               {"stop_reason", "end_turn"}})
            << false << tooLong;
        QTest::newRow("openai: a body without end") << "openai" << QByteArray(65536, ' ') << true << endless;
        QTest::newRow("anthropic: a body without end")
            << "anthropic" << QByteArray(65536, ' ') << true << endless;
    }
    void anAnswerPastTheLimitFallsBackToTheTranscript()
    {
        QFETCH(QString, kind);
        QFETCH(QByteArray, body);
        QFETCH(bool, endlessBody);
        QFETCH(QString, reason);
        HttpTestServer server;
        ScriptedResponse answer = ScriptedResponse::json(200, body);
        answer.chunked = endlessBody;
        answer.endless = endlessBody;
        server.enqueue(answer);
        const DictationModeProcessor processor(
            LLMSelection{kind == u"openai" ? LLMProvider::openAI() : LLMProvider::anthropic(), "m"},
            [&](const LLMSelection&) {
                return readyClient(makeClient(kind, server.baseUrl(), "k", timeoutHTTPTransport(25, 60)));
            });
        const DictationMode clean = DictationMode::builtInModes()[1];
        const Outcome<DictationModeOutcome> outcome = awaitOutcome(processor.process(" hello world ", clean));
        QCOMPARE(*outcome.value, (DictationModeOutcome{"hello world", false, reason}));
    }

    void modeProcessedOnTheWire()
    {
        HttpTestServer server;
        server.enqueue(ScriptedResponse::json(
            200,
            R"({"choices":[{"message":{"role":"assistant","content":"  Hello, world.\n"},"finish_reason":"stop"}]})"));
        const DictationModeProcessor processor(
            LLMSelection{LLMProvider::groq(), "llama-3.3-70b-versatile"}, [&](const LLMSelection& selection) {
                QUrl base = server.baseUrl();
                base.setPath("/openai/v1");
                return readyClient(std::make_shared<OpenAICompatibleChatClient>(
                    "groq", base, "gsk", selection.model, 4096, 0.3, timeoutHTTPTransport(25, 60)));
            });
        const DictationMode clean = DictationMode::builtInModes()[1];
        const Outcome<DictationModeOutcome> outcome = awaitOutcome(processor.process(" hello world ", clean));
        QCOMPARE(*outcome.value, (DictationModeOutcome{"Hello, world.", true, std::nullopt}));

        const RecordedRequest& request = server.requests().at(0);
        QCOMPARE(request.path, QString("/openai/v1/chat/completions"));
        const QJsonArray messages = bodyOf(request).value("messages").toArray();
        QCOMPARE(messages.at(0).toObject().value("content").toString().toUtf8().size(), 808);
        QCOMPARE(messages.at(0).toObject().value("content").toString(), clean.systemPrompt);
        QCOMPARE(messages.at(1).toObject().value("content").toString(),
                 QString("<<<TRANSCRIPT\nhello world\nTRANSCRIPT"));
    }
};

QTEST_GUILESS_MAIN(HTTPChatClientsTest)
#include "tst_HTTPChatClients.moc"
