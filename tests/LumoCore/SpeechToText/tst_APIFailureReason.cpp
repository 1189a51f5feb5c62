#include "AsyncTest.h"
#include "Backends/GroqWhisperBackend.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/ScribeRealtimeBackend.h"
#include "Backends/ScribeV2Backend.h"
#include "FinishedStream.h"
#include "HttpTestServer.h"
#include "Network/HttpClient.h"
#include "Network/WebSocketError.h"
#include "SpeechToText/APIFailureReason.h"
#include "SpeechToText/SpeechToTextBackendError.h"

#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;
using Kind = APIFailureReason::Kind;

char* toString(const APIFailureReason& reason)
{
    const QString text = QStringLiteral("kind %1 status %2 message %3")
                             .arg(int(reason.kind))
                             .arg(reason.status ? QString::number(*reason.status) : QStringLiteral("none"))
                             .arg(reason.message.value_or(QStringLiteral("none")));
    return qstrdup(qPrintable(text));
}

Q_DECLARE_METATYPE(APIFailureReason)
Q_DECLARE_METATYPE(std::optional<APIFailureReason>)

namespace {
template <typename T> std::exception_ptr errorOf(QCoro::Task<T> task)
{
    return awaitOutcome(std::move(task)).error;
}

std::optional<APIFailureReason> reasonOf(QCoro::Task<TranscriptionResult> task)
{
    const std::exception_ptr error = errorOf(std::move(task));
    return error ? APIFailureReason::reason(error) : std::nullopt;
}
} // namespace

class APIFailureReasonTest : public QObject {
    Q_OBJECT
private:
    QTemporaryDir m_dir;
    QUrl m_wav;

private Q_SLOTS:
    void initTestCase()
    {
        QFile file(m_dir.filePath(QStringLiteral("a.wav")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("RIFF");
        m_wav = QUrl::fromLocalFile(file.fileName());
    }

    void statusesAndBodies_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<APIFailureReason>("expected");
        const auto other = [](std::optional<int> status, std::optional<QString> message) {
            return APIFailureReason::other(status, std::move(message));
        };
        QTest::newRow("401 empty") << 401 << QByteArray() << APIFailureReason::invalidKey();
        QTest::newRow("401 json") << 401 << QByteArray(R"({"error":{"message":"quota billing"}})")
                                  << APIFailureReason::invalidKey();
        QTest::newRow("402 any body")
            << 402 << QByteArray("all good") << APIFailureReason::insufficientQuota();
        QTest::newRow("403 quota in mixed case")
            << 403 << QByteArray("You EXCEEDED your Current Quota") << APIFailureReason::insufficientQuota();
        QTest::newRow("403 plain") << 403 << QByteArray("forbidden") << APIFailureReason::noAccess();
        QTest::newRow("404 model in any case")
            << 404 << QByteArray("The MODEL does not exist") << APIFailureReason::noAccess();
        QTest::newRow("404 json message")
            << 404 << QByteArray(R"({"error":{"message":"Not found"}})") << other(404, "Not found");
        QTest::newRow("429 insufficient_quota")
            << 429 << QByteArray(R"({"error":{"code":"insufficient_quota"}})")
            << APIFailureReason::insufficientQuota();
        QTest::newRow("429 billing") << 429 << QByteArray("see Billing")
                                     << APIFailureReason::insufficientQuota();
        QTest::newRow("429 other") << 429 << QByteArray("slow down") << APIFailureReason::rateLimited();
        QTest::newRow("400 incorrect api key")
            << 400 << QByteArray("Incorrect API Key provided") << APIFailureReason::invalidKey();
        QTest::newRow("400 invalid_api_key")
            << 400 << QByteArray(R"({"error":{"code":"invalid_api_key"}})") << APIFailureReason::invalidKey();
        QTest::newRow("400 billing") << 400 << QByteArray("Your BILLING is off")
                                     << APIFailureReason::insufficientQuota();
        QTest::newRow("400 insufficient funds")
            << 400 << QByteArray("Insufficient funds") << APIFailureReason::insufficientQuota();
        QTest::newRow("400 message kept as received")
            << 400 << QByteArray(R"({"error":{"message":"Bad Audio"}})") << other(400, "Bad Audio");
        QTest::newRow("400 empty message")
            << 400 << QByteArray(R"({"error":{"message":""}})") << other(400, {});
        QTest::newRow("400 top-level message") << 400 << QByteArray(R"({"message":"x"})") << other(400, {});
        QTest::newRow("400 message not text")
            << 400 << QByteArray(R"({"error":{"message":5}})") << other(400, {});
        QTest::newRow("400 plain text") << 400 << QByteArray("nope") << other(400, {});
        QTest::newRow("400 not utf-8") << 400 << QByteArray("\xff\xfe", 2) << other(400, {});
        QTest::newRow("418") << 418 << QByteArray() << other(418, {});
        QTest::newRow("500") << 500 << QByteArray() << APIFailureReason::server();
        QTest::newRow("503 billing") << 503 << QByteArray("billing") << APIFailureReason::server();
        QTest::newRow("599") << 599 << QByteArray("x") << APIFailureReason::server();
    }
    // Each status comes back from the loopback server to both engines whose errors carry a status.
    void statusesAndBodies()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(APIFailureReason, expected);
        HttpTestServer server;
        server.setDefaultResponse(ScriptedResponse::json(status, body));
        QUrl groqBase = server.baseUrl();
        groqBase.setPath(QStringLiteral("/openai"));
        const GroqWhisperBackend groq("k", groqBase, "whisper-large-v3", 0);
        const OpenAIAudioTranscriptionBackend openAI("k", server.baseUrl(), "gpt-4o-transcribe", "d");
        QCOMPARE(reasonOf(groq.transcribe(m_wav, std::nullopt)), std::optional(expected));
        QCOMPARE(reasonOf(openAI.transcribe(m_wav, std::nullopt)), std::optional(expected));
    }

    void successStatusesAreOther()
    {
        QCOMPARE(APIFailureReason::classify(200, QStringLiteral("billing")),
                 APIFailureReason::other(200, {}));
        QCOMPARE(APIFailureReason::classify(299, QString()), APIFailureReason::other(299, {}));
    }

    void realtimeErrors_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<APIFailureReason>("expected");
        QTest::newRow("server error, quota in type") << 0 << APIFailureReason::insufficientQuota();
        QTest::newRow("server error, empty message") << 1 << APIFailureReason::other({}, "server_error");
        QTest::newRow("server error with message") << 2 << APIFailureReason::other({}, "Boom");
        QTest::newRow("rejected with 401") << 3 << APIFailureReason::invalidKey();
        QTest::newRow("rejected without status") << 4 << APIFailureReason::noAccess();
        QTest::newRow("rejected with 404") << 5 << APIFailureReason::other(404, {});
    }
    void realtimeErrors()
    {
        QFETCH(int, which);
        QFETCH(APIFailureReason, expected);
        const QList<OpenAITranscriptionError> errors = {
            OpenAITranscriptionError::realtimeServerError("Insufficient_QUOTA", "x"),
            OpenAITranscriptionError::realtimeServerError("server_error", ""),
            OpenAITranscriptionError::realtimeServerError("server_error", "Boom"),
            OpenAITranscriptionError::realtimeConnectionRejected("m", 401, "nope"),
            OpenAITranscriptionError::realtimeConnectionRejected("m", std::nullopt, std::nullopt),
            OpenAITranscriptionError::realtimeConnectionRejected("m", 404, std::nullopt),
        };
        QCOMPARE(APIFailureReason::reason(std::make_exception_ptr(errors.at(which))),
                 std::optional(expected));
    }

    void transportFailures()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl refused(QStringLiteral("http://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        const OpenAIAudioTranscriptionBackend openAI("k", refused, "gpt-4o-transcribe", "d");
        QCOMPARE(reasonOf(openAI.transcribe(m_wav, std::nullopt)),
                 std::optional(APIFailureReason::network()));

        HttpTestServer server;
        ScriptedResponse stall;
        stall.stall = true;
        server.setDefaultResponse(stall);
        HttpRequest request;
        request.url = server.baseUrl();
        request.timeout = 200ms;
        const auto timedOut = errorOf(HttpClient::shared().send(request));
        QCOMPARE(APIFailureReason::reason(timedOut), std::optional(APIFailureReason::network()));

        request.timeout = 60s;
        CancellationToken token;
        connect(&server, &HttpTestServer::requestReceived, this, [token] { token.cancel(); });
        const auto cancelled = errorOf(HttpClient::shared().send(request, token));
        QVERIFY(cancelled);
        QCOMPARE(APIFailureReason::reason(cancelled), std::nullopt);
    }

    // A request that got no answer failed on the network; a malformed answer is the provider's fault, as a
    // 5xx is.
    void transportKinds_data()
    {
        QTest::addColumn<TransportError::Kind>("kind");
        QTest::addColumn<std::optional<APIFailureReason>>("reason");
        using T = TransportError::Kind;
        const std::optional<APIFailureReason> network = APIFailureReason::network();
        const std::optional<APIFailureReason> none;
        QTest::newRow("not connected") << T::notConnectedToInternet << network;
        QTest::newRow("timed out") << T::timedOut << network;
        QTest::newRow("cannot find host") << T::cannotFindHost << network;
        QTest::newRow("cannot connect") << T::cannotConnectToHost << network;
        QTest::newRow("connection lost") << T::networkConnectionLost << network;
        QTest::newRow("malformed answer")
            << T::badServerResponse << std::optional<APIFailureReason>(APIFailureReason::server());
        QTest::newRow("secure connection") << T::secureConnectionFailed << none;
        QTest::newRow("redirects") << T::tooManyRedirects << none;
        QTest::newRow("unsupported url") << T::unsupportedURL << none;
        QTest::newRow("invalid header") << T::invalidHeader << none;
        QTest::newRow("other") << T::other << none;
    }
    void transportKinds()
    {
        QFETCH(TransportError::Kind, kind);
        QFETCH(std::optional<APIFailureReason>, reason);
        QCOMPARE(APIFailureReason::reason(std::make_exception_ptr(TransportError(kind))), reason);
    }

    void webSocketKinds_data()
    {
        QTest::addColumn<WebSocketError::Kind>("kind");
        QTest::addColumn<bool>("network");
        using W = WebSocketError::Kind;
        QTest::newRow("cannot connect or lost") << W::connectionFailed << true;
        QTest::newRow("timed out") << W::timedOut << true;
        QTest::newRow("upgrade refused") << W::upgradeRefused << false;
        QTest::newRow("closed during upgrade") << W::closedDuringUpgrade << false;
        QTest::newRow("closed by the server") << W::closedByPeer << false;
        QTest::newRow("secure connection") << W::secureConnectionFailed << false;
    }
    void webSocketKinds()
    {
        QFETCH(WebSocketError::Kind, kind);
        QFETCH(bool, network);
        const auto reason = APIFailureReason::reason(std::make_exception_ptr(WebSocketError(kind, {})));
        QCOMPARE(reason.has_value(), network);
        if (reason) {
            QCOMPARE(*reason, APIFailureReason::network());
        }
    }

    // The realtime engine without a network: its socket error reaches the user as the network text.
    void realtimeEngineThatCannotConnect()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        const QUrl refused(QStringLiteral("ws://127.0.0.1:%1").arg(closed.serverPort()));
        closed.close();
        const ScribeRealtimeBackend scribe(ScribeRealtimeBackend::Configuration{"k", refused, "m", 200, {}});
        const SpeechToTextRequest request{
            SpeechToTextAudio::pcm16Stream(finishedStream({}), 16000), std::nullopt, {}};
        QCOMPARE(reasonOf(scribe.transcribe(request)), std::optional(APIFailureReason::network()));
    }

    void errorsThatAreNoProviderFailure()
    {
        HttpTestServer server;
        server.setDefaultResponse(ScriptedResponse::json(200, "not json"));
        const ScribeV2Backend scribe("k", server.baseUrl(), "m", false, false, false);
        const OpenAIAudioTranscriptionBackend openAI("k", server.baseUrl(), "gpt-4o-transcribe", "d");
        ScriptedResponse unauthorized = ScriptedResponse::json(401, "no");
        server.enqueue(unauthorized);
        QCOMPARE(reasonOf(scribe.transcribe(m_wav, std::nullopt)), std::nullopt); // ScribeError 401
        QCOMPARE(reasonOf(openAI.transcribe(m_wav, std::nullopt)), std::nullopt); // decoding error

        const QList<std::exception_ptr> others = {
            std::make_exception_ptr(GroqWhisperError::unsupportedAudio("recorded audio is empty")),
            std::make_exception_ptr(GroqWhisperError::invalidResponse()),
            std::make_exception_ptr(OpenAITranscriptionError::unsupportedAudio("x")),
            std::make_exception_ptr(OpenAITranscriptionError::invalidResponse()),
            std::make_exception_ptr(OpenAITranscriptionError::encodingFailed()),
            std::make_exception_ptr(SpeechToTextBackendError::unsupportedAudio("a", "b")),
            std::make_exception_ptr(CancellationError()),
            std::make_exception_ptr(std::runtime_error("x")),
            std::exception_ptr(),
        };
        for (const std::exception_ptr& error : others) {
            QCOMPARE(APIFailureReason::reason(error), std::nullopt);
        }
    }
};

QTEST_GUILESS_MAIN(APIFailureReasonTest)
#include "tst_APIFailureReason.moc"
