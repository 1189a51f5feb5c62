#include "Onboarding/OnboardingViewState.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Onboarding/OnboardingDraft.h"
#include "Settings/ApiRoots.h"
#include "Settings/CredentialPresence.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/KMMotion.h"

#include "Backends/Zizive/LocalZiziveRuntime.h"
#include "Foundation/Detached.h"
#include "Intelligence/CLIChatClient.h"
#include "Intelligence/DictationMode.h"
#include "Platform/NotificationCenter.h"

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
    connect(&CredentialPresence::instance(), &CredentialPresence::changed, this,
            &OnboardingViewState::refreshCredentials);
}

OnboardingViewState::~OnboardingViewState()
{
    m_checks.cancel();
}

const AppState& OnboardingViewState::state() const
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
    setEngineAPIKey(provider ? m_app.savedCredential(*provider).value_or(QString()) : QString());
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
        // The keyring's remembered presence (the guide never waits on the keyring), or the environment.
        if (m_app.hasCredential(provider)) {
            found.insert(provider);
        }
    }
    m_providersWithKey = found;
    Q_EMIT credentialsChanged();
    Q_EMIT readinessInputsChanged();
}

std::optional<QString> OnboardingViewState::keyCheckStatus(LumoCredentialProvider provider) const
{
    return m_keyChecks.value(provider).status;
}

std::optional<ApiKeyFields::Verdict> OnboardingViewState::keyVerdict(LumoCredentialProvider provider) const
{
    const KeyCheck check = m_keyChecks.value(provider);
    return check.stored ? check.verdict : check.keptVerdict;
}

bool OnboardingViewState::keyRefused(LumoCredentialProvider provider) const
{
    return m_keyChecks.value(provider).verdict == ApiKeyFields::Verdict::refused;
}

bool OnboardingViewState::hasUsableKey(LumoCredentialProvider provider) const
{
    return hasCredential(provider) && keyVerdict(provider) != ApiKeyFields::Verdict::refused;
}

void OnboardingViewState::saveKey(LumoCredentialProvider provider, const QString& key)
{
    const QString trimmed = key.trimmed();
    // A working key is not given up for one the provider may refuse: that one waits for its check.
    const bool replaces = !trimmed.isEmpty() && hasCredential(provider);
    if (!replaces && !m_app.saveCredential(trimmed, provider)) {
        // The keyring refused; the last error says why.
        refreshCredentials();
        return;
    }
    if (trimmed.isEmpty()) {
        m_keyChecks.remove(provider);
    } else {
        const QString status = replaces
                                   //: First-run guide: status under the key field while a key that would
                                   //: replace the one there is checked with its provider before it is stored
                                   ? tr("Checking key …")
                                   //: First-run guide: status under the key field while the saved key is
                                   //: checked with its provider
                                   : tr("Saved — checking key …");
        const std::optional<ApiKeyFields::Verdict> kept = replaces ? keyVerdict(provider) : std::nullopt;
        m_keyChecks.insert(provider, {trimmed, status, std::nullopt, !replaces, kept});
        startDetached(check(QPointer(this), provider, trimmed, m_checks), QStringLiteral("API key check"));
    }
    refreshCredentials();
    Q_EMIT keyCheckChanged();
}

QCoro::Task<void> OnboardingViewState::check(QPointer<OnboardingViewState> self,
                                             LumoCredentialProvider provider, QString key,
                                             CancellationToken token)
{
    const std::optional<APIFailureReason> result =
        co_await ApiKeyFields::checkWithProvider(provider, key, ApiRoots::keyCheckEndpoints(), token);
    if (!self || !self->m_keyChecks.contains(provider) || self->m_keyChecks.value(provider).key != key) {
        co_return;
    }
    KeyCheck check = self->m_keyChecks.value(provider);
    check.verdict = ApiKeyFields::verdictOf(result);
    check.status = ApiKeyFields::validationStatusText(result);
    if (!check.stored && check.verdict == ApiKeyFields::Verdict::refused) {
        //: First-run guide: status under the key field when the provider refused a key that would have
        //: replaced the one there
        check.status = tr("Key rejected — check it. Lumo keeps using the key it had.");
    } else if (!check.stored) {
        check.stored = self->m_app.saveCredential(key, provider);
        if (!check.stored) {
            //: First-run guide: status under the key field when the keyring refused to store the key
            check.status = tr("Save failed");
        }
    }
    self->m_keyChecks.insert(provider, check);
    self->refreshCredentials();
    Q_EMIT self->keyCheckChanged();
}

bool OnboardingViewState::engineReady(LumoSpeechBackendChoice engine) const
{
    const LumoSpeechEngine& row = speechEngine(engine);
    switch (row.setup) {
    case LumoEngineSetup::apiKey:
        return hasUsableKey(*row.provider);
    case LumoEngineSetup::ziziveRuntime: {
        const LocalZiziveRuntimeStatus status = LocalZiziveRuntime::runtimeStatus();
        return status.hasPythonRuntime && status.hasModelSnapshot;
    }
    case LumoEngineSetup::onDeviceModel:
        return m_downloads.isDownloaded(m_draft->draft().whisperKitModel);
    }
    Q_UNREACHABLE();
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

bool OnboardingViewState::animates() const
{
    return m_animates && !KMMotion::instance().isReduced();
}
