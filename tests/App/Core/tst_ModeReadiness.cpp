// Which modes can run, with keys in the real keyring (a service of its own), in the environment, tools on
// the executable path and the Ollama probe's last answer.
#include "Core/AppState.h"
#include "Core/ModeReadiness.h"
#include "Settings/LumoKeychainCredentialStore.h"

#include "AsyncTest.h"
#include "FakeExecutables.h"
#include "TemporaryHome.h"
#include "TidyMode.h"

#include "Platform/Keyring.h"

#include <QTest>

namespace {
const QUuid endpointID = QUuid::fromString(QStringLiteral("0F8FAD5B-D9CB-469F-A165-70867728950E"));
} // namespace

class ModeReadinessTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    FakeExecutables m_tools;
    QString m_service;

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* variable :
             {"GROQ_API_KEY", "OPENAI_API_KEY", "ANTHROPIC_API_KEY", "GEMINI_API_KEY"}) {
            qunsetenv(variable);
        }
        m_tools.write(QStringLiteral("claude"), "exit 0\n");
        // Only the fake tools can be found.
        qputenv("LUMO_CLI_PATH", m_tools.path().toUtf8());
        qputenv("PATH", "/nonexistent");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    void cleanup()
    {
        Keyring::remove(m_service, QStringLiteral("openai.api-key"));
        qunsetenv("OPENAI_API_KEY");
        m_home.reset();
    }

    void isModeReady_data()
    {
        QTest::addColumn<DictationMode>("mode");
        QTest::addColumn<bool>("defaultModel");
        QTest::addColumn<QString>("keyringKey");     // the OpenAI key stored through the store
        QTest::addColumn<QString>("outsideKey");     // the OpenAI key written by another program
        QTest::addColumn<QByteArray>("environment"); // OPENAI_API_KEY
        QTest::addColumn<int>("ollama");             // -1 not probed yet, 0 unreachable, 1 reachable
        QTest::addColumn<bool>("endpointExists");
        QTest::addColumn<bool>("ready");

        DictationMode raw = DictationMode::builtInModes().first();
        QTest::newRow("raw, nothing set up") << raw << false << ""
                                             << "" << QByteArray() << 0 << false << true;
        QTest::newRow("rewrite without any model") << tidyMode({}) << false << ""
                                                   << "" << QByteArray() << -1 << false << false;
        QTest::newRow("rewrite with the default model's key") << tidyMode({}) << true << "sk-stored"
                                                              << "" << QByteArray() << -1 << false << true;
        QTest::newRow("OpenAI key in the keyring")
            << tidyModeWith(LLMProvider::openAI()) << false << "sk-stored"
            << "" << QByteArray() << -1 << false << true;
        QTest::newRow("OpenAI key stored by another program")
            << tidyModeWith(LLMProvider::openAI()) << false << ""
            << "sk-outside" << QByteArray() << -1 << false << true;
        QTest::newRow("OpenAI key in the environment") << tidyModeWith(LLMProvider::openAI()) << false << ""
                                                       << "" << QByteArray("sk-env") << -1 << false << true;
        QTest::newRow("OpenAI key of spaces") << tidyModeWith(LLMProvider::openAI()) << false << ""
                                              << "" << QByteArray("   ") << -1 << false << true;
        QTest::newRow("Anthropic without key")
            << tidyModeWith(LLMProvider::anthropic()) << false << "sk-stored"
            << "" << QByteArray() << -1 << false << false;
        QTest::newRow("Ollama before the first probe") << tidyModeWith(LLMProvider::ollama()) << false << ""
                                                       << "" << QByteArray() << -1 << false << true;
        QTest::newRow("Ollama unreachable") << tidyModeWith(LLMProvider::ollama()) << false << ""
                                            << "" << QByteArray() << 0 << false << false;
        QTest::newRow("Ollama reachable") << tidyModeWith(LLMProvider::ollama()) << false << ""
                                          << "" << QByteArray() << 1 << false << true;
        QTest::newRow("custom endpoint without key")
            << tidyModeWith(LLMProvider::custom(endpointID)) << false << ""
            << "" << QByteArray() << -1 << true << true;
        QTest::newRow("custom endpoint deleted")
            << tidyModeWith(LLMProvider::custom(endpointID)) << false << ""
            << "" << QByteArray() << -1 << false << false;
        QTest::newRow("claude installed") << tidyModeWith(LLMProvider::claudeCLI({})) << false << ""
                                          << "" << QByteArray() << -1 << false << true;
        QTest::newRow("codex missing") << tidyModeWith(LLMProvider::codexCLI({})) << false << ""
                                       << "" << QByteArray() << -1 << false << false;
    }

    void isModeReady()
    {
        QFETCH(DictationMode, mode);
        QFETCH(bool, defaultModel);
        QFETCH(QString, keyringKey);
        QFETCH(QString, outsideKey);
        QFETCH(QByteArray, environment);
        QFETCH(int, ollama);
        QFETCH(bool, endpointExists);
        QFETCH(bool, ready);

        AppState state;
        LumoAppSettings settings = state.settings();
        settings.defaultLLM = defaultModel
                                  ? std::optional(LLMSelection{LLMProvider::openAI(), QStringLiteral("m")})
                                  : std::nullopt;
        if (endpointExists) {
            settings.customEndpoints = {CustomLLMEndpoint{endpointID, QStringLiteral("Box"),
                                                          QStringLiteral("http://127.0.0.1:9/v1"), true}};
        }
        state.setSettings(settings);
        if (ollama >= 0) {
            state.setOllamaReachable(ollama == 1);
        }
        if (!environment.isNull()) {
            qputenv("OPENAI_API_KEY", environment);
        }
        LumoKeychainCredentialStore store(m_service);
        ModeReadiness readiness(state, store);
        QVERIFY(awaitOutcome(readiness.refreshKeyPresence()).succeeded());
        if (!keyringKey.isEmpty()) {
            QVERIFY(
                awaitOutcome(store.saveCredential(keyringKey, LumoCredentialProvider::openAI)).succeeded());
        }
        if (!outsideKey.isEmpty()) {
            Keyring::write(m_service, QStringLiteral("openai.api-key"), outsideKey.toUtf8());
            // The credentials-changed notification makes the core refresh what it remembers.
            QVERIFY(awaitOutcome(readiness.refreshKeyPresence()).succeeded());
        }
        QCOMPARE(readiness.isModeReady(mode), ready);
    }
};

QTEST_GUILESS_MAIN(ModeReadinessTest)
#include "tst_ModeReadiness.moc"
