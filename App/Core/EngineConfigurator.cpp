#include "Core/EngineConfigurator.h"

#include "Core/ApiRoots.h"
#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/CredentialLookup.h"
#include "Core/DiagnosticsLog.h"
#include "Core/DictationSessionFactory.h"
#include "Core/HotkeyInstaller.h"
#include "Core/WhisperKitWarmUp.h"

#include "Backends/GroqWhisperBackend.h"
#include "Backends/LocalZiziveBackend.h"
#include "Backends/OpenAIAudioTranscriptionBackend.h"
#include "Backends/OpenAIRealtimeWhisperBackend.h"
#include "Backends/ScribeRealtimeBackend.h"
#include "Backends/WhisperKitBackend.h"
#include "Foundation/UrlPath.h"

namespace {
constexpr qint64 realtimeChunkMilliseconds = 200;
const QString keySourceResolved =
    QStringLiteral(" backend ready. API key source resolved without exposing key.");

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QString readyLine(const SharedSpeechToTextBackend& backend, LumoSpeechBackendChoice choice)
{
    switch (choice) {
    case LumoSpeechBackendChoice::elevenLabsScribe:
        return QStringLiteral("ElevenLabs") + keySourceResolved;
    case LumoSpeechBackendChoice::groqWhisper:
        return QStringLiteral("Groq Whisper") + keySourceResolved;
    case LumoSpeechBackendChoice::openAIRealtimeWhisper:
        return QStringLiteral("OpenAI GPT Realtime Whisper") + keySourceResolved;
    default:
        return backend->displayName() + keySourceResolved;
    }
}
} // namespace

EngineConfigurator::EngineConfigurator(AppState& state, AppServices& services, DiagnosticsLog& log,
                                       HotkeyInstaller& hotkeys, WhisperKitWarmUp& warmUp, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
    , m_hotkeys(hotkeys)
    , m_warmUp(warmUp)
{
}

void EngineConfigurator::setSessionFactory(DictationSessionFactory* factory)
{
    m_sessionFactory = factory;
}

bool EngineConfigurator::configureBackend()
{
    if (m_state.isDictationActive()) {
        m_log.log(QStringLiteral("Engine configuration deferred — dictation in progress"));
        Q_EMIT deferred();
        return false;
    }
    const LumoSpeechBackendChoice choice = m_state.settings().speechBackend;
    switch (choice) {
    case LumoSpeechBackendChoice::localZizive:
        return configureLocalZizive();
    case LumoSpeechBackendChoice::localWhisperKit:
        return configureWhisperKit();
    default:
        return configureCloud(cloudEngine(choice));
    }
}

void EngineConfigurator::retryWhisperKitPrewarm()
{
    if (m_state.settings().speechBackend != LumoSpeechBackendChoice::localWhisperKit) {
        return;
    }
    // Forgetting the inputs first makes the reload that follows a dictation build and warm the engine anew,
    // instead of keeping the one whose preparation failed.
    m_inputs.reset();
    if (m_state.isDictationActive()) {
        m_log.log(QStringLiteral("Engine configuration deferred — dictation in progress"));
        Q_EMIT deferred();
        return;
    }
    configureWhisperKit();
}

EngineConfigurator::CloudEngine EngineConfigurator::cloudEngine(LumoSpeechBackendChoice choice) const
{
    const DiagnosticSink diagnostics = m_log.sink();
    switch (choice) {
    case LumoSpeechBackendChoice::elevenLabsScribe: {
        const QUrl socket = ApiRoots::socketOrigin(ApiRoots::elevenLabs());
        //: Status message
        return {LumoCredentialProvider::elevenLabs,
                tr("Add an ElevenLabs API key in Settings"),
                QStringLiteral("API key/backend setup failed: "),
                {socket.toString()},
                [=](const QString& key) {
                    return std::make_shared<ScribeRealtimeBackend>(ScribeRealtimeBackend::Configuration{
                        key, socket, QStringLiteral("scribe_v2_realtime"), realtimeChunkMilliseconds,
                        diagnostics});
                }};
    }
    case LumoSpeechBackendChoice::groqWhisper: {
        const QUrl base = appendingPath(ApiRoots::groq(), QStringLiteral("openai"));
        //: Status message
        return {LumoCredentialProvider::groq,
                tr("Add a Groq API key in Settings"),
                QStringLiteral("Groq API key/backend setup failed: "),
                {base.toString()},
                [=](const QString& key) {
                    return std::make_shared<GroqWhisperBackend>(key, base, QStringLiteral("whisper-large-v3"),
                                                                0.0);
                }};
    }
    case LumoSpeechBackendChoice::openAIRealtimeWhisper: {
        const QUrl upload = ApiRoots::openAI();
        const QUrl socket = ApiRoots::socketOrigin(upload);
        //: Status message
        return {LumoCredentialProvider::openAI,
                tr("Add an OpenAI API key in Settings"),
                QStringLiteral("OpenAI Realtime API key/backend setup failed: "),
                {socket.toString(), upload.toString()},
                [=](const QString& key) {
                    return std::make_shared<OpenAIRealtimeWhisperBackend>(
                        OpenAIRealtimeWhisperBackend::Configuration{
                            key, socket, QStringLiteral("gpt-realtime-whisper"), realtimeChunkMilliseconds,
                            diagnostics, upload});
                }};
    }
    default: {
        const bool mini = choice == LumoSpeechBackendChoice::openAIGPT4OMiniTranscribe20251215;
        const QString model =
            mini ? QStringLiteral("gpt-4o-mini-transcribe-2025-12-15") : QStringLiteral("gpt-4o-transcribe");
        const QString displayName = mini ? QStringLiteral("OpenAI GPT-4o Mini Transcribe 2025-12-15")
                                         : QStringLiteral("OpenAI GPT-4o Transcribe");
        const QUrl root = ApiRoots::openAI();
        //: Status message
        return {LumoCredentialProvider::openAI,
                tr("Add an OpenAI API key in Settings"),
                QStringLiteral("OpenAI API key/backend setup failed: "),
                {root.toString(), model},
                [=](const QString& key) {
                    return std::make_shared<OpenAIAudioTranscriptionBackend>(key, root, model, displayName);
                }};
    }
    }
}

bool EngineConfigurator::configureCloud(const CloudEngine& engine)
{
    QString key;
    try {
        key = CredentialLookup::engineKey(m_services.credentialStore, engine.provider);
    } catch (const LumoError& error) {
        // A keyring that fails the read takes the same road as a missing key, with the keyring's own text.
        return fail(engine.missingKeyStatus, error.description(), engine.failurePrefix + error.description());
    }
    m_log.addSecret(key);
    const LumoSpeechBackendChoice choice = m_state.settings().speechBackend;
    if (adopt({choice, engine.addresses + QStringList{key}}, [&] { return engine.build(key); })) {
        m_log.log(readyLine(m_state.backend(), choice));
    }
    return true;
}

bool EngineConfigurator::configureLocalZizive()
{
    const LocalZiziveRuntimeStatus status = LocalZiziveBackend::runtimeStatus();
    const QString hfHome = status.hfHomeURL.toLocalFile();
    if (!status.isReady()) {
        //: Status message when Zizive runtime is not set up
        return fail(tr("Set up Zizive in Terminal — see Settings > Advanced."),
                    QStringLiteral("Local Zizive runtime or model is missing."),
                    QStringLiteral("Local Zizive backend not ready. runtime=%1, model=%2, hfHome=%3")
                        .arg(boolText(status.hasPythonRuntime), boolText(status.hasModelSnapshot), hfHome));
    }
    const Inputs inputs{LumoSpeechBackendChoice::localZizive,
                        {status.pythonURL.value_or(QUrl()).toLocalFile(), hfHome}};
    if (adopt(inputs, [this] {
            return std::make_shared<LocalZiziveBackend>(std::nullopt, std::nullopt, m_log.sink());
        })) {
        m_log.log(QStringLiteral("Local Zizive backend ready. hfHome=") + hfHome);
    }
    return true;
}

bool EngineConfigurator::configureWhisperKit()
{
    const QString model = m_state.settings().whisperKitModel;
    std::shared_ptr<const WhisperKitBackend> built;
    const bool rebuilt = adopt({LumoSpeechBackendChoice::localWhisperKit, {model}}, [&] {
        built = std::make_shared<WhisperKitBackend>(model, m_log.sink());
        return built;
    });
    if (!rebuilt) {
        warmUpIfModelArrived();
        return true;
    }
    m_whisperKit = built;
    m_log.log(QStringLiteral("Local WhisperKit backend ready. model=%1. Model downloads on first use to %2")
                  .arg(model, WhisperKitBackend::downloadBaseURL().toLocalFile()));
    startWarmUp();
    return true;
}

void EngineConfigurator::warmUpIfModelArrived()
{
    if (m_whisperKit && m_state.whisperKitWarmState().kind() == WhisperKitWarmState::Kind::notNeeded &&
        WhisperKitBackend::isModelDownloaded(m_whisperKit->model())) {
        startWarmUp();
    }
}

void EngineConfigurator::startWarmUp()
{
    m_warmUp.start(
        WhisperKitBackend::isModelDownloaded(m_whisperKit->model()),
        [engine = m_whisperKit](CancellationToken token) { return engine->prewarm(std::move(token)); });
}

bool EngineConfigurator::adopt(const Inputs& inputs, const std::function<SharedSpeechToTextBackend()>& build)
{
    const bool rebuild = !m_state.backend() || m_inputs != inputs;
    if (rebuild) {
        m_inputs = inputs;
        m_whisperKit.reset();
        m_state.setBackend(build());
    } else {
        m_log.log(m_state.backend()->displayName() +
                  QStringLiteral(" backend unchanged; the running engine is kept."));
    }
    m_state.setDictationSession(makeSession(m_state.backend()));
    m_state.setLastError(std::nullopt);
    m_state.setStatusMessage(m_hotkeys.readyStatusMessage());
    return rebuild;
}

bool EngineConfigurator::fail(const QString& status, const QString& lastError, const QString& logLine)
{
    m_inputs.reset();
    m_whisperKit.reset();
    m_state.setBackend(nullptr);
    m_state.setDictationSession(nullptr);
    m_hotkeys.uninstallHotkey();
    m_state.setStatusMessage(status);
    m_state.setLastError(lastError);
    m_log.log(logLine);
    return false;
}

std::shared_ptr<DictationSession> EngineConfigurator::makeSession(const SharedSpeechToTextBackend& backend)
{
    if (!m_sessionFactory) {
        m_log.log(QStringLiteral("No dictation session: dictation is not connected in this build"));
        return nullptr;
    }
    return m_sessionFactory->makeDictationSession(backend);
}
