#include "Core/EngineConfigurator.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/DictationSessionFactory.h"
#include "Core/HotkeyInstaller.h"
#include "Core/WhisperKitWarmUp.h"
#include "LinuxWording.h"
#include "Settings/ApiRoots.h"

#include "Backends/LocalZiziveBackend.h"
#include "Backends/WhisperKitBackend.h"
#include "Foundation/Detached.h"

namespace {
const QString keySourceResolved =
    QStringLiteral(" backend ready. API key source resolved without exposing key.");

QString engineConfiguratorBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

std::optional<QString> unreachableKeyringStatus(const LumoKeychainError& error)
{
    switch (error.kind()) {
    case KeyringError::Kind::notAnswering:
        //: Status message and last error when the desktop keyring does not answer
        return EngineConfigurator::tr("The keyring is not answering, so the API key cannot be read");
    case KeyringError::Kind::noSessionBus:
        //: Status message and last error when there is no D-Bus session bus to reach the keyring on
        return EngineConfigurator::tr(
            "There is no session bus, so the API key cannot be read from the keyring");
    case KeyringError::Kind::failed:
        return std::nullopt;
    }
    return std::nullopt;
}
} // namespace

EngineConfigurator::EngineConfigurator(AppState& state, AppServices& services, DiagnosticsLog& log,
                                       HotkeyInstaller& hotkeys, WhisperKitWarmUp& warmUp,
                                       DictationSessionFactory& sessionFactory, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
    , m_hotkeys(hotkeys)
    , m_warmUp(warmUp)
    , m_sessionFactory(sessionFactory)
{
}

QCoro::Task<bool> EngineConfigurator::configureBackend()
{
    return configure(this, ++m_configurations);
}

QCoro::Task<bool> EngineConfigurator::configure(QPointer<EngineConfigurator> self, quint64 configuration)
{
    if (self->deferredForDictation()) {
        co_return false;
    }
    const LumoSpeechEngine& engine = speechEngine(self->m_state.settings().speechBackend);
    switch (engine.setup) {
    case LumoEngineSetup::apiKey:
        break;
    case LumoEngineSetup::ziziveRuntime:
        co_return self->configureLocalZizive(engine);
    case LumoEngineSetup::onDeviceModel:
        co_return self->configureWhisperKit(engine);
    }
    const CredentialLookup::Stored stored =
        co_await CredentialLookup::readStored(self->m_services.credentialStore, *engine.provider);
    // A newer configuration reads the keyring again and applies what it finds; a dictation begun meanwhile
    // has the configuration wait for its end.
    if (!self || configuration != self->m_configurations || self->deferredForDictation()) {
        co_return false;
    }
    co_return self->configureCloud(engine, stored);
}

bool EngineConfigurator::deferredForDictation()
{
    if (!m_state.isDictationActive()) {
        return false;
    }
    m_log.log(QStringLiteral("Engine configuration deferred — dictation in progress"));
    Q_EMIT deferred();
    return true;
}

void EngineConfigurator::retryWhisperKitPrewarm()
{
    const LumoSpeechEngine& engine = speechEngine(m_state.settings().speechBackend);
    if (engine.setup != LumoEngineSetup::onDeviceModel) {
        return;
    }
    // Forgetting the inputs first makes the reload that follows a dictation build and warm the engine anew,
    // instead of keeping the one whose preparation failed.
    m_inputs.reset();
    if (deferredForDictation()) {
        return;
    }
    // Whatever configuration still waits for the keyring would replace the engine built now.
    ++m_configurations;
    configureWhisperKit(engine);
}

bool EngineConfigurator::configureCloud(const LumoSpeechEngine& engine,
                                        const CredentialLookup::Stored& stored)
{
    QString key;
    try {
        key = CredentialLookup::key(stored, *engine.provider);
    } catch (const LumoKeychainError& error) {
        // A keyring that cannot be reached says so: asking for a key the user may well have saved would
        // mislead. One that refused the read takes the road of a missing key, with the keyring's own text.
        const std::optional<QString> unreachable = unreachableKeyringStatus(error);
        return fail(unreachable.value_or(engine.missingKeyStatus()),
                    engine.setupFailurePrefix + error.description());
    } catch (const LumoError& error) {
        // No key in the keyring nor in the environment.
        return fail(engine.missingKeyStatus(), engine.setupFailurePrefix + error.description());
    }
    if (const auto* error = std::get_if<LumoKeychainError>(&stored)) {
        m_log.log(QStringLiteral("The keyring could not be read (%1); the API key is taken from %2")
                      .arg(error->description(),
                           LumoCredentialProviders::facts(*engine.provider).environmentVariable));
    }
    m_log.addSecret(key);
    const LumoSpeechEngineInputs inputs{key, QString(), m_log.sink()};
    if (adopt({engine.choice, engine.identity(inputs), key}, [&] { return engine.build(inputs); })) {
        const QString name =
            engine.readyLogName.isEmpty() ? m_state.backend()->displayName() : engine.readyLogName;
        m_log.log(name + keySourceResolved);
    }
    return true;
}

Completion<SharedSpeechToTextBackend> EngineConfigurator::engineForDictation()
{
    const Completion<SharedSpeechToTextBackend> engine;
    const SharedSpeechToTextBackend configured = m_state.backend();
    if (!m_inputs || !speechEngine(m_inputs->choice).provider) {
        engine.resolve(configured);
        return engine;
    }
    startDetached(renewKey(this, engine, configured, *m_inputs, m_services.credentialStore, m_log.sink()),
                  QStringLiteral("dictation key"));
    return engine;
}

QCoro::Task<void> EngineConfigurator::renewKey(QPointer<EngineConfigurator> self,
                                               Completion<SharedSpeechToTextBackend> engine,
                                               SharedSpeechToTextBackend configured, Inputs inputs,
                                               LumoKeychainCredentialStore store, DiagnosticSink log)
{
    const LumoSpeechEngine& row = speechEngine(inputs.choice);
    const CredentialLookup::Stored stored =
        co_await CredentialLookup::readStored(std::move(store), *row.provider);
    std::optional<QString> key;
    try {
        key = CredentialLookup::key(stored, *row.provider);
    } catch (const LumoError&) {
    }
    if (CredentialLookup::unreadable(stored) || key == inputs.key) {
        engine.resolve(configured);
        co_return;
    }
    if (!key) {
        // The key is gone: this dictation still tries the one it has, and the configuration says what is
        // missing once it is over.
        engine.resolve(configured);
    } else {
        if (self) {
            self->m_log.addSecret(*key);
        }
        log(QStringLiteral("The API key changed since the engine was set up; this dictation uses the key "
                           "found now"));
        engine.resolve(row.build(LumoSpeechEngineInputs{*key, QString(), log}));
    }
    if (self) {
        Q_EMIT self->keyChanged();
    }
}

bool EngineConfigurator::configureLocalZizive(const LumoSpeechEngine& engine)
{
    const LocalZiziveRuntimeStatus status = LocalZiziveBackend::runtimeStatus();
    const QString hfHome = status.hfHomeURL.toLocalFile();
    if (!status.isReady()) {
        return fail(LinuxWording::ziziveNotSetUpStatus(),
                    QStringLiteral("Local Zizive backend not ready. runtime=%1, model=%2, hfHome=%3")
                        .arg(engineConfiguratorBoolText(status.hasPythonRuntime),
                             engineConfiguratorBoolText(status.hasModelSnapshot), hfHome));
    }
    const LumoSpeechEngineInputs inputs{QString(), QString(), m_log.sink()};
    if (adopt({engine.choice, engine.identity(inputs), QString()}, [&] { return engine.build(inputs); })) {
        m_log.log(QStringLiteral("Local Zizive backend ready. hfHome=") + hfHome);
    }
    return true;
}

// Without its model the on-device engine cannot take a dictation, and its download (over a gigabyte) is the
// user's to start: until it is on disk the engine is not set up, and every place that shows the engine's
// state says so, with the way to the download. A finished download asks for a reload, which builds it.
bool EngineConfigurator::configureWhisperKit(const LumoSpeechEngine& engine)
{
    const QString model = m_state.settings().whisperKitModel;
    if (!WhisperKitBackend::isModelDownloaded(model)) {
        m_warmUp.start(false, {});
        //: Status message and last error while the on-device model is not on this computer
        return fail(tr("The Whisper model is not downloaded yet — download it in Settings › Engine"),
                    QStringLiteral("Local WhisperKit backend not ready: model %1 is not downloaded to %2")
                        .arg(model, WhisperKitBackend::downloadBaseURL().toLocalFile()));
    }
    const LumoSpeechEngineInputs inputs{QString(), model, m_log.sink()};
    if (adopt({engine.choice, engine.identity(inputs), QString()}, [&] { return engine.build(inputs); })) {
        m_whisperKit = std::dynamic_pointer_cast<const WhisperKitBackend>(m_state.backend());
        m_log.log(QStringLiteral("Local WhisperKit backend ready. model=%1, downloadBase=%2")
                      .arg(model, WhisperKitBackend::downloadBaseURL().toLocalFile()));
        startWarmUp();
    }
    return true;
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
    m_state.setDictationSession(m_sessionFactory.makeDictationSession(m_state.backend()));
    m_state.setEngineSetupProblem(std::nullopt);
    m_state.setLastError(std::nullopt);
    m_state.setStatusMessage(m_hotkeys.readyStatusMessage());
    return rebuild;
}

// The dictation key stays installed: a press then says what is missing instead of doing nothing. The user
// reads what to do; the technical reason goes to the log.
bool EngineConfigurator::fail(const QString& status, const QString& logLine)
{
    m_inputs.reset();
    m_whisperKit.reset();
    m_state.setBackend(nullptr);
    m_state.setDictationSession(nullptr);
    m_state.setEngineSetupProblem(status);
    m_state.setStatusMessage(status);
    m_state.setLastError(status);
    m_log.log(logLine);
    return false;
}
