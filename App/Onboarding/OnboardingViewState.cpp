#include "Onboarding/OnboardingViewState.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Core/CredentialLookup.h"
#include "Onboarding/OnboardingDraft.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"

#include "Backends/Zizive/LocalZiziveRuntime.h"
#include "EnvLoader.h"
#include "Intelligence/CLIChatClient.h"
#include "Intelligence/DictationMode.h"
#include "Platform/NotificationCenter.h"

namespace {
// A lookup that fails (the variable is set nowhere, a file cannot be read) counts as no key.
bool environmentHasKey(LumoCredentialProvider provider)
{
    try {
        return !EnvLoader::resolveForApp(CredentialLookup::environmentVariable(provider)).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}
} // namespace

OnboardingViewState::OnboardingViewState(Application& app, WhisperKitModelDownloads& downloads,
                                         QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_downloads(downloads)
    , m_draft(new OnboardingDraft(
          [&app](const LumoSettingsDraft& draft) {
              app.updateSettings([&draft](LumoAppSettings& settings) {
                  settings.whisperKitModel = draft.whisperKitModel;
                  settings.customEndpoints = draft.customEndpoints;
                  settings.defaultLLM = draft.defaultLLM;
              });
          },
          this))
    , m_selectedModeID(DictationMode::cleanModeID())
{
    const AppState& appState = app.state();
    for (const auto changed :
         {&AppState::settingsChanged, &AppState::whisperKitWarmStateChanged,
          &AppState::ollamaReachableChanged, &AppState::microphonePermissionStatusChanged}) {
        connect(&appState, changed, this, &OnboardingViewState::readinessInputsChanged);
    }
    connect(m_draft, &OnboardingDraft::draftChanged, this, &OnboardingViewState::readinessInputsChanged);
    connect(&downloads, &WhisperKitModelDownloads::succeeded, this,
            &OnboardingViewState::readinessInputsChanged);
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this, [this](const QString& name) {
        if (name == lumoCredentialsDidChange()) {
            refreshCredentials();
        }
    });
}

AppState& OnboardingViewState::state() const
{
    return m_app.state();
}

void OnboardingViewState::synchronise()
{
    const LumoAppSettings& settings = state().settings();
    m_accessibilityGranted = m_app.checkKeyboardAccess();
    m_draft->follow(settings.draft());
    m_selectedEngine = settings.speechBackend;
    m_selectedModeID = settings.selectedModeID;
    m_installedCLITools = CLIChatClient::detectInstalledTools();
    loadEngineAPIKey();
    refreshCredentials();
    Q_EMIT accessibilityGrantedChanged();
    Q_EMIT selectedEngineChanged();
    Q_EMIT selectedModeIDChanged();
}

void OnboardingViewState::setSelectedEngine(LumoSpeechBackendChoice engine)
{
    if (m_selectedEngine != engine) {
        m_selectedEngine = engine;
        Q_EMIT selectedEngineChanged();
        Q_EMIT readinessInputsChanged();
    }
}

void OnboardingViewState::setSelectedModeID(const QUuid& modeID)
{
    if (m_selectedModeID != modeID) {
        m_selectedModeID = modeID;
        Q_EMIT selectedModeIDChanged();
        Q_EMIT readinessInputsChanged();
    }
}

void OnboardingViewState::setEngineAPIKey(const QString& key)
{
    if (m_engineAPIKey != key) {
        m_engineAPIKey = key;
        Q_EMIT engineAPIKeyChanged();
    }
}

void OnboardingViewState::loadEngineAPIKey()
{
    const std::optional<LumoCredentialProvider> provider = credentialProvider(m_selectedEngine);
    setEngineAPIKey(provider ? m_app.savedCredential(*provider) : QString());
}

void OnboardingViewState::setAccessibilityGranted(bool granted)
{
    if (m_accessibilityGranted != granted) {
        m_accessibilityGranted = granted;
        Q_EMIT accessibilityGrantedChanged();
        Q_EMIT readinessInputsChanged();
    }
}

// As the dictation flow counts it: a server too busy to answer in time ("unknown") refuses nothing.
bool OnboardingViewState::microphoneGranted() const
{
    const QString& status = state().microphonePermissionStatus();
    return status == QLatin1String("authorized") || status == QLatin1String("unknown");
}

bool OnboardingViewState::bothPermissionsGranted() const
{
    return microphoneGranted() && m_accessibilityGranted;
}

bool OnboardingViewState::hasCredential(LumoCredentialProvider provider) const
{
    return m_providersWithKey.contains(provider);
}

void OnboardingViewState::refreshCredentials()
{
    QSet<LumoCredentialProvider> found;
    for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
        if (!m_app.savedCredential(provider).isEmpty() || environmentHasKey(provider)) {
            found.insert(provider);
        }
    }
    m_providersWithKey = found;
    Q_EMIT credentialsChanged();
    Q_EMIT readinessInputsChanged();
}

bool OnboardingViewState::engineReady(LumoSpeechBackendChoice engine) const
{
    if (const std::optional<LumoCredentialProvider> provider = credentialProvider(engine)) {
        return hasCredential(*provider);
    }
    if (engine == LumoSpeechBackendChoice::localZizive) {
        const LocalZiziveRuntimeStatus status = LocalZiziveRuntime::runtimeStatus();
        return status.hasPythonRuntime && status.hasModelSnapshot;
    }
    return m_downloads.isDownloaded(m_draft->draft().whisperKitModel);
}

void OnboardingViewState::close()
{
    m_draft->close();
}

bool OnboardingViewState::isClosed() const
{
    return m_draft->isClosed();
}

void OnboardingViewState::requestReadinessCheck()
{
    Q_EMIT readinessInputsChanged();
}
