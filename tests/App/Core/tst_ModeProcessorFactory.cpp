// The language-model clients a dictation gets, against a loopback server standing in for the providers.
#include "Core/ModeProcessorFactory.h"

#include "AsyncTest.h"
#include "HttpTestServer.h"
#include "TemporaryHome.h"
#include "TidyMode.h"

#include <QTest>

namespace {
const QUuid endpointID = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));

const QByteArray completion =
    R"({"choices":[{"message":{"role":"assistant","content":"Tidy text."},"finish_reason":"stop"}]})";
} // namespace

class ModeProcessorFactoryTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    HttpTestServer m_server;
    LumoKeychainCredentialStore m_store{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                            .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))};

    DictationModeOutcome process(const DictationMode& mode, QList<CustomLLMEndpoint> endpoints = {})
    {
        LumoAppSettings settings = LumoAppSettings::defaults();
        settings.customEndpoints = std::move(endpoints);
        const DictationModeProcessor processor = ModeProcessorFactory::makeModeProcessor(settings, m_store);
        const auto outcome = awaitOutcome(processor.process(QStringLiteral("  tidy text  "), mode));
        if (!outcome.succeeded()) {
            qFatal("the processor failed: %s", qPrintable(outcome.errorText()));
        }
        return *outcome.value;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("OPENAI_API_KEY");
        qputenv("LUMO_OPENAI_API_ROOT", m_server.baseUrl().toString().toUtf8());
    }

    void init() { m_home = std::make_unique<TemporaryHome>(); }
    void cleanup() { m_home.reset(); }

    void openAIKeyFromADotEnvFileReachesTheProvider()
    {
        m_home->writeFile(QStringLiteral(".lumo/.env"), "OPENAI_API_KEY=sk-from-dotenv\n");
        m_server.enqueue(ScriptedResponse::json(200, completion));
        const DictationModeOutcome outcome = process(tidyModeWith(LLMProvider::openAI()));
        QVERIFY2(outcome.usedLLM, qPrintable(outcome.llmErrorDescription.value_or(QString())));
        QCOMPARE(outcome.text, QStringLiteral("Tidy text."));
        const RecordedRequest& request = m_server.requests().constLast();
        QCOMPARE(request.path, QStringLiteral("/v1/chat/completions"));
        QCOMPARE(request.header("authorization"), QByteArray("Bearer sk-from-dotenv"));
    }

    void failuresFallBackToTheTranscript_data()
    {
        QTest::addColumn<DictationMode>("mode");
        QTest::addColumn<QString>("failure");
        QTest::newRow("no key")
            << tidyModeWith(LLMProvider::openAI())
            << "Missing API key for LLM provider 'openAI'. Add it in Settings → Intelligence.";
        QTest::newRow("endpoint deleted") << tidyModeWith(LLMProvider::custom(endpointID))
                                          << "The custom LLM endpoint for this mode no longer exists.";
    }

    void failuresFallBackToTheTranscript()
    {
        QFETCH(DictationMode, mode);
        QFETCH(QString, failure);
        const DictationModeOutcome outcome = process(mode);
        QCOMPARE(outcome.text, QStringLiteral("tidy text"));
        QVERIFY(!outcome.usedLLM);
        QCOMPARE(outcome.llmErrorDescription.value_or(QString()), failure);
    }

    void customEndpointWithoutStoredKeySendsNoAuthorisation()
    {
        m_server.enqueue(ScriptedResponse::json(200, completion));
        const CustomLLMEndpoint endpoint{endpointID, QStringLiteral("Box"),
                                         m_server.baseUrl().toString() + QStringLiteral("/v1"), true};
        const DictationModeOutcome outcome =
            process(tidyModeWith(LLMProvider::custom(endpointID)), {endpoint});
        QVERIFY2(outcome.usedLLM, qPrintable(outcome.llmErrorDescription.value_or(QString())));
        const RecordedRequest& request = m_server.requests().constLast();
        QCOMPARE(request.path, QStringLiteral("/v1/chat/completions"));
        QVERIFY(request.header("authorization").isEmpty());
    }
};

QTEST_GUILESS_MAIN(ModeProcessorFactoryTest)
#include "tst_ModeProcessorFactory.moc"
