#include "Onboarding/OnboardingViewState.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "LinuxWording.h"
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
#include "Platform/KeyringStatus.h"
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
    connect(&KeyringStatus::instance(), &KeyringStatus::answersAgain, this,
            &OnboardingViewState::followKeyring);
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
    // A key typed for one engine and not saved is not shown for another.
    setEngineAPIKey(QString());
    readEngineAPIKey(false);
}

void OnboardingViewState::readEngineAPIKey(bool keepsText)
{
    const std::optional<LumoCredentialProvider> provider = credentialProvider(m_selectedEngine);
    if (!provider) {
        return;
    }
    const quint64 question = ++m_keyQuestions[*provider];
    setKeyringStatus(*provider, LinuxWording::readingKeyring());
    startDetached(readKey(this, *provider, question, m_engineAPIKey, keepsText),
                  QStringLiteral("API key read"));
}

QCoro::Task<void> OnboardingViewState::readKey(QPointer<OnboardingViewState> self,
                                               LumoCredentialProvider provider, quint64 question,
                                               QString text, bool keepsText)
{
    QString stored;
    std::optional<LumoKeychainError> failure;
    try {
        stored = co_await self->m_app.savedCredential(provider);
    } catch (const LumoKeychainError& error) {
        failure = error;
    }
    if (!self || self->m_keyQuestions.value(provider) != question) {
        co_return;
    }
    if (failure) {
        self->setKeyringStatus(provider, failure->kind() == KeyringError::Kind::notAnswering
                                             ? LinuxWording::keyringNotAnswering()
                                             : LinuxWording::keyringReadFailed());
        co_return;
    }
    self->m_storedKeys.insert(provider, stored);
    self->setKeyringStatus(provider, std::nullopt);
    // Only into the field of the engine it was read for, and not over what was typed since.
    if (!keepsText && self->m_engineAPIKey == text &&
        credentialProvider(self->m_selectedEngine) == provider) {
        self->setEngineAPIKey(stored);
    }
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

std::optional<QString> OnboardingViewState::keyStatus(LumoCredentialProvider provider) const
{
    if (m_keyringStatus.contains(provider)) {
        return m_keyringStatus.value(provider);
    }
    return m_keyChecks.value(provider).status;
}

void OnboardingViewState::setKeyringStatus(LumoCredentialProvider provider,
                                           const std::optional<QString>& status)
{
    if (status) {
        m_keyringStatus.insert(provider, *status);
    } else {
        m_keyringStatus.remove(provider);
    }
    Q_EMIT keyStatusChanged();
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
    // What the keyring answers to a read or a save asked before this one is no longer news for the field.
    const quint64 question = ++m_keyQuestions[provider];
    // A working key is not given up for one the provider may refuse: that one waits for its check.
    if (!trimmed.isEmpty() && hasCredential(provider)) {
        setKeyringStatus(provider, std::nullopt);
        startCheck(provider, trimmed, false);
        return;
    }
    setKeyringStatus(provider, trimmed.isEmpty() ? LinuxWording::removingFromKeyring()
                                                 : LinuxWording::savingInKeyring());
    startDetached(store(this, provider, trimmed, question), QStringLiteral("API key save"));
}

QCoro::Task<void> OnboardingViewState::store(QPointer<OnboardingViewState> self,
                                             LumoCredentialProvider provider, QString key, quint64 question)
{
    std::optional<LumoKeychainError> failure;
    try {
        co_await self->m_app.saveCredential(key, provider);
    } catch (const LumoKeychainError& error) {
        failure = error;
    }
    if (!self) {
        co_return;
    }
    self->answerSave(provider, question, failure, key.isEmpty());
    if (failure) {
        co_return;
    }
    self->m_storedKeys.insert(provider, key);
    KeyCheck check = self->m_keyChecks.value(provider);
    // A key saved since waits for its check to take this one's place: that check stays what the step shows,
    // and this key is only what the keyring holds until then.
    const bool replacing = self->m_keyChecks.contains(provider) && !check.stored && check.key != key;
    if (self->m_keyQuestions.value(provider) != question && replacing) {
        self->refreshCredentials();
        co_return;
    }
    if (key.isEmpty()) {
        self->m_keyChecks.remove(provider);
    } else if (check.key == key && check.verdict) {
        // A key that waited for its check to replace the one there: checked already.
        check.stored = true;
        self->m_keyChecks.insert(provider, check);
    } else {
        self->startCheck(provider, key, true);
        co_return;
    }
    self->refreshCredentials();
    Q_EMIT self->keyStatusChanged();
}

void OnboardingViewState::answerSave(LumoCredentialProvider provider, quint64 question,
                                     const std::optional<LumoKeychainError>& failure, bool removal)
{
    if (m_keyQuestions.value(provider) != question) {
        return;
    }
    if (!failure) {
        setKeyringStatus(provider, std::nullopt);
    } else if (failure->kind() == KeyringError::Kind::notAnswering) {
        setKeyringStatus(provider,
                         removal ? LinuxWording::keyMayStillBeRemoved() : LinuxWording::keyMayStillBeSaved());
    } else {
        //: First-run guide: status under the key field when the keyring refused to store the key
        setKeyringStatus(provider, tr("Save failed"));
    }
}

void OnboardingViewState::startCheck(LumoCredentialProvider provider, const QString& key, bool stored)
{
    const QString status = stored
                               //: First-run guide: status under the key field while the saved key is
                               //: checked with its provider
                               ? tr("Saved — checking key …")
                               //: First-run guide: status under the key field while a key that would
                               //: replace the one there is checked with its provider before it is stored
                               : tr("Checking key …");
    const std::optional<ApiKeyFields::Verdict> kept = stored ? std::nullopt : keyVerdict(provider);
    m_keyChecks.insert(provider, {key, status, std::nullopt, stored, kept});
    startDetached(check(QPointer(this), provider, key, m_checks), QStringLiteral("API key check"));
    refreshCredentials();
    Q_EMIT keyStatusChanged();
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
    }
    self->m_keyChecks.insert(provider, check);
    if (!check.stored && check.verdict != ApiKeyFields::Verdict::refused) {
        // Not refused: now it takes the place of the key there.
        const quint64 question = ++self->m_keyQuestions[provider];
        self->setKeyringStatus(provider, LinuxWording::savingInKeyring());
        startDetached(store(self, provider, key, question), QStringLiteral("API key save"));
    }
    self->refreshCredentials();
    Q_EMIT self->keyStatusChanged();
}

// A keyring that answers again may have carried out a save it did not answer in time, and holds what was
// changed outside Lumo meanwhile: the field follows, unless it holds text typed and not saved.
void OnboardingViewState::followKeyring()
{
    if (const std::optional<LumoCredentialProvider> provider = credentialProvider(m_selectedEngine)) {
        readEngineAPIKey(m_engineAPIKey != m_storedKeys.value(*provider));
    }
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
