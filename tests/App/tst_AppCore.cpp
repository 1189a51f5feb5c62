// lumo-test-resource: microphone
// The application core in a temporary home with the real keyring (a service of its own per test), loopback
// providers and a desktop of fakes.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/DiagnosticsLog.h"
#include "Core/EngineConfigurator.h"
#include "Core/HotkeyInstaller.h"
#include "Settings/LumoDefaultsKeys.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "Backends/GroqWhisperBackend.h"
#include "Backends/Upload/PCM16WAV.h"
#include "HttpTestServer.h"
#include "RunningCore.h"
#include "TemporaryHome.h"

#include "Platform/Keyring.h"
#include "Platform/UserDefaults.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int limitMs = 60000;
const QStringList keyVariables{QStringLiteral("GROQ_API_KEY"), QStringLiteral("OPENAI_API_KEY"),
                               QStringLiteral("ELEVENLABS_API_KEY"), QStringLiteral("ANTHROPIC_API_KEY"),
                               QStringLiteral("GEMINI_API_KEY")};
const QString groqKey = QStringLiteral("gsk_test-key-0123456789abcdef");

QStringList messages(const AppCore& core)
{
    QStringList lines;
    const QList<AppDebugLogEntry>& entries = core.state().debugLogEntries();
    for (auto it = entries.crbegin(); it != entries.crend(); ++it) {
        lines.append(it->message);
    }
    return lines;
}

qsizetype countOf(const AppCore& core, const QString& message)
{
    return messages(core).count(message);
}

void writeSettings(const std::function<void(LumoAppSettings&)>& change)
{
    LumoAppSettings settings = LumoAppSettings::defaults();
    change(settings);
    UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
}

// Spins until the reload queued by the notifications of the last write has run.
bool waitForReloads(const AppCore& core, qsizetype count)
{
    return QTest::qWaitFor([&] { return countOf(core, QStringLiteral("Reloading configuration")) == count; },
                           limitMs);
}
} // namespace

class AppCoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;
    HttpTestServer m_server;

    RunningCore startCore() { return ::startCore(m_service, limitMs); }

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& variable : keyVariables) {
            qunsetenv(variable.toLatin1().constData());
        }
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    void cleanup()
    {
        for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
            Keyring::remove(m_service, LumoCredentialProviders::account(provider));
        }
        m_home.reset();
    }

    void startUpLogsItsStepsInOrder()
    {
        const auto core = startCore();
        const QStringList lines = messages(*core);
        QVERIFY(lines.value(0).startsWith(QStringLiteral("App started. Runtime identity: bundleID=")));
        QCOMPARE(lines.value(1).left(12), QStringLiteral("Microphone: "));
        QVERIFY2(lines.value(1).endsWith(QStringLiteral(", permission=authorized")),
                 qPrintable(lines.value(1)));
        QCOMPARE(lines.value(2), QStringLiteral("Bootstrap started"));
        QCOMPARE(lines.value(3), QStringLiteral("Settings loaded: shortcut=rightCommand, language=automatic, "
                                                "backend=groqWhisper, paste=true, hud=true, "
                                                "microphonePermission=authorized"));
        QVERIFY(lines.contains(QStringLiteral("History loaded. itemCount=0")));
        QCOMPARE(core->state().statusMessage(), QStringLiteral("Add a Groq API key in Settings"));

        // Every line is one line of the file, which only the user can read, in a folder only the user enters.
        QFile file(DiagnosticsLog::debugLogFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll().count('\n'), lines.size());
        QCOMPARE(file.permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(QFileInfo(QFileInfo(file).path()).permissions() & 0x0077, QFile::Permissions());
    }

    void cloudEngineWithoutKeySaysWhichKey_data()
    {
        QTest::addColumn<LumoSpeechBackendChoice>("choice");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("variable");
        QTest::addColumn<QString>("logPrefix");
        QTest::newRow("ElevenLabs") << LumoSpeechBackendChoice::elevenLabsScribe
                                    << "Add an ElevenLabs API key in Settings"
                                    << "ELEVENLABS_API_KEY"
                                    << "API key/backend setup failed: ";
        QTest::newRow("Groq") << LumoSpeechBackendChoice::groqWhisper << "Add a Groq API key in Settings"
                              << "GROQ_API_KEY"
                              << "Groq API key/backend setup failed: ";
        QTest::newRow("OpenAI realtime")
            << LumoSpeechBackendChoice::openAIRealtimeWhisper << "Add an OpenAI API key in Settings"
            << "OPENAI_API_KEY"
            << "OpenAI Realtime API key/backend setup failed: ";
        QTest::newRow("OpenAI upload")
            << LumoSpeechBackendChoice::openAIGPT4OTranscribe << "Add an OpenAI API key in Settings"
            << "OPENAI_API_KEY"
            << "OpenAI API key/backend setup failed: ";
        QTest::newRow("OpenAI mini upload") << LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215
                                            << "Add an OpenAI API key in Settings"
                                            << "OPENAI_API_KEY"
                                            << "OpenAI API key/backend setup failed: ";
    }

    void cloudEngineWithoutKeySaysWhichKey()
    {
        QFETCH(LumoSpeechBackendChoice, choice);
        QFETCH(QString, status);
        QFETCH(QString, variable);
        QFETCH(QString, logPrefix);
        writeSettings([&](LumoAppSettings& settings) { settings.speechBackend = choice; });
        const auto core = startCore();
        const QString missing = variable + QStringLiteral(" not set (checked environment and .env)");
        QCOMPARE(core->state().statusMessage(), status);
        QCOMPARE(core->state().lastError().value_or(QString()), missing);
        QVERIFY(messages(*core).contains(logPrefix + missing));
        QVERIFY(!core->state().backend());
        QVERIFY(!core->state().dictationSession());
        QVERIFY(!AppCoreInternals::hotkeys(*core).isInstalled());
    }

    void savedKeyBringsTheEngineUp()
    {
        const auto core = startCore();
        QVERIFY(!core->state().backend());
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));
        QVERIFY(core->saveCredential(QStringLiteral("  ") + groqKey + QStringLiteral(" \n"),
                                     LumoCredentialProvider::groq));
        QVERIFY(waitForReloads(*core, reloads + 1));
        QVERIFY(messages(*core).contains(
            QStringLiteral("Groq Whisper backend ready. API key source resolved without exposing key.")));
        QVERIFY(core->state().backend());
        QVERIFY(!core->state().lastError());
        QCOMPARE(core->state().statusMessage(), QStringLiteral("Hold Super — Lumo is listening"));
        QVERIFY(AppCoreInternals::hotkeys(*core).isInstalled());

        // The engine talks to the test's loopback root with the trimmed key.
        m_server.enqueue(ScriptedResponse::json(200, R"({"text":"hello"})"));
        const QString audio = m_home->path() + QStringLiteral("/one-second.wav");
        PCM16WAV::write(QByteArray(32000, '\0'), 16000, audio);
        const auto groq = std::dynamic_pointer_cast<const GroqWhisperBackend>(core->state().backend());
        QVERIFY(groq);
        const auto result = awaitOutcome(groq->transcribe(QUrl::fromLocalFile(audio), std::nullopt));
        QVERIFY2(result.succeeded(), qPrintable(result.errorText()));
        const RecordedRequest& request = m_server.requests().constLast();
        QCOMPARE(request.path, QStringLiteral("/openai/v1/audio/transcriptions"));
        QCOMPARE(request.header("authorization"), "Bearer " + groqKey.toUtf8());

        QFile file(DiagnosticsLog::debugLogFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(groqKey.toUtf8()));
    }

    void settingsWriteDuringADictationIsDeferredAndReplayedOnce_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::newRow("starting") << "starting";
        QTest::newRow("recording") << "recording";
        QTest::newRow("forging") << "forging";
    }

    void settingsWriteDuringADictationIsDeferredAndReplayedOnce()
    {
        QFETCH(QString, phase);
        const auto setPhase = [&](AppState& state, bool active) {
            if (phase == QLatin1String("starting")) {
                state.setStarting(active);
            } else if (phase == QLatin1String("recording")) {
                state.setRecording(active);
            } else {
                state.setTranscribing(active);
            }
        };
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        const auto core = startCore();
        const SharedSpeechToTextBackend engine = core->state().backend();
        QVERIFY(engine);
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));

        setPhase(core->state(), true);
        core->updateSettings(
            [](LumoAppSettings& settings) { settings.language = LumoLanguageChoice::danish; });
        QVERIFY(core->saveCredential(groqKey + QStringLiteral("-new"), LumoCredentialProvider::groq));
        const QString deferred = QStringLiteral("Configuration reload deferred — dictation in progress");
        QVERIFY(QTest::qWaitFor([&] { return countOf(*core, deferred) == 1; }, limitMs));
        // No caller can swap the engine under the dictation either.
        QVERIFY(!AppCoreInternals::engine(*core).configureBackend());
        QVERIFY(messages(*core).contains(
            QStringLiteral("Engine configuration deferred — dictation in progress")));
        QCOMPARE(core->state().backend(), engine);
        QCOMPARE(countOf(*core, QStringLiteral("Reloading configuration")), reloads);

        setPhase(core->state(), false);
        AppCoreInternals::reloader(*core).runDeferredReloadIfNeeded();
        AppCoreInternals::reloader(*core).runDeferredReloadIfNeeded();
        QCOMPARE(countOf(*core, QStringLiteral("Running deferred configuration reload")), 1);
        QCOMPARE(countOf(*core, QStringLiteral("Reloading configuration")), reloads + 1);
        QCOMPARE(countOf(*core, deferred), 1);
        QVERIFY(core->state().backend() != engine);
        QCOMPARE(core->state().settings().language, LumoLanguageChoice::danish);
    }

    // "Try again" on the on-device model's preparation while a dictation runs: nothing is replaced under
    // the dictation, and the retry is not lost: the reload after it builds the engine and warms it anew.
    void warmUpRetryDuringADictationRunsAfterIt()
    {
        LumoAppSettings settings;
        settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
        const auto core = startCore();
        const SharedSpeechToTextBackend engine = core->state().backend();
        QVERIFY(engine);

        core->state().setRecording(true);
        AppCoreInternals::engine(*core).retryWhisperKitPrewarm();
        QCOMPARE(core->state().backend(), engine);
        core->state().setRecording(false);
        AppCoreInternals::reloader(*core).runDeferredReloadIfNeeded();
        QCOMPARE(countOf(*core, QStringLiteral("Running deferred configuration reload")), 1);
        QVERIFY(core->state().backend() != engine);
    }

    void writesThatLeaveTheEngineAloneKeepItAndComeAsOneReload()
    {
        Keyring::write(m_service, QStringLiteral("groq.api-key"), groqKey.toUtf8());
        const auto core = startCore();
        const SharedSpeechToTextBackend engine = core->state().backend();
        QVERIFY(engine);
        const qsizetype reloads = countOf(*core, QStringLiteral("Reloading configuration"));

        // One write per keystroke in a settings field: one reload, and the engine stays.
        for (const QString& word : {QStringLiteral("a"), QStringLiteral("ab"), QStringLiteral("abc")}) {
            core->updateSettings([&](LumoAppSettings& settings) { settings.vocabulary = QStringList{word}; });
        }
        QVERIFY(waitForReloads(*core, reloads + 1));
        QCoreApplication::processEvents();
        QCOMPARE(countOf(*core, QStringLiteral("Reloading configuration")), reloads + 1);
        QCOMPARE(core->state().backend(), engine);
        QVERIFY(messages(*core).contains(
            QStringLiteral("Groq Whisper Large v3 backend unchanged; the running engine is kept.")));

        QVERIFY(core->saveCredential(groqKey + QStringLiteral("-other"), LumoCredentialProvider::groq));
        QVERIFY(waitForReloads(*core, reloads + 2));
        QVERIFY(core->state().backend());
        QVERIFY(core->state().backend() != engine);
    }
};

QTEST_MAIN(AppCoreTest)
#include "tst_AppCore.moc"
