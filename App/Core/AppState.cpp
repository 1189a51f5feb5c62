#include "Core/AppState.h"

namespace {

// Stores value and runs notify only when it differs from what is stored (objects: when it is another object).
template <typename T, typename Notify> void appStateAssign(T& stored, T value, Notify notify)
{
    if (stored == value) {
        return;
    }
    stored = std::move(value);
    notify();
}

} // namespace

AppState::AppState(QObject* parent)
    : QObject(parent)
    //: Status message at launch
    , m_statusMessage(tr("Starting …"))
    , m_hudState(new RecordingHUDState(this))
{
}

DictationMode AppState::activeMode() const
{
    if (m_activeModeOverride) {
        return *m_activeModeOverride;
    }
    if (m_activeAppRuleMode) {
        return *m_activeAppRuleMode;
    }
    return m_settings.selectedMode();
}

void AppState::setStarting(bool value)
{
    appStateAssign(m_isStarting, std::move(value), [this] { Q_EMIT isStartingChanged(); });
}

void AppState::setRecording(bool value)
{
    appStateAssign(m_isRecording, std::move(value), [this] { Q_EMIT isRecordingChanged(); });
}

void AppState::setTranscribing(bool value)
{
    appStateAssign(m_isTranscribing, std::move(value), [this] { Q_EMIT isTranscribingChanged(); });
}

void AppState::setLastTranscript(QString value)
{
    appStateAssign(m_lastTranscript, std::move(value), [this] { Q_EMIT lastTranscriptChanged(); });
}

void AppState::setLastError(std::optional<QString> value, std::optional<QString> recording)
{
    if (value == m_lastError && recording == m_lastErrorRecording) {
        return;
    }
    m_lastError = std::move(value);
    m_lastErrorRecording = std::move(recording);
    Q_EMIT lastErrorChanged();
}

void AppState::setEngineSetupProblem(std::optional<QString> value)
{
    appStateAssign(m_engineSetupProblem, std::move(value), [this] { Q_EMIT engineSetupProblemChanged(); });
}

void AppState::setStatusMessage(QString value)
{
    appStateAssign(m_statusMessage, std::move(value), [this] { Q_EMIT statusMessageChanged(); });
}

void AppState::setHistoryItems(QList<DictationHistoryItem> value)
{
    appStateAssign(m_historyItems, std::move(value), [this] { Q_EMIT historyItemsChanged(); });
}

void AppState::setSettings(LumoAppSettings value)
{
    appStateAssign(m_settings, std::move(value), [this] { Q_EMIT settingsChanged(); });
}

void AppState::setMicrophoneName(QString value)
{
    appStateAssign(m_microphoneName, std::move(value), [this] { Q_EMIT microphoneNameChanged(); });
}

void AppState::setMicrophonePermissionStatus(QString value)
{
    appStateAssign(m_microphonePermissionStatus, std::move(value),
                   [this] { Q_EMIT microphonePermissionStatusChanged(); });
}

void AppState::setDebugLogEntries(QList<AppDebugLogEntry> value)
{
    appStateAssign(m_debugLogEntries, std::move(value), [this] { Q_EMIT debugLogEntriesChanged(); });
}

void AppState::setOllamaReachable(std::optional<bool> value)
{
    appStateAssign(m_ollamaReachable, std::move(value), [this] { Q_EMIT ollamaReachableChanged(); });
}

void AppState::setBackend(SharedSpeechToTextBackend value)
{
    appStateAssign(m_backend, std::move(value), [this] { Q_EMIT backendChanged(); });
}

void AppState::setDictationSession(std::shared_ptr<DictationSession> value)
{
    appStateAssign(m_dictationSession, std::move(value), [this] { Q_EMIT dictationSessionChanged(); });
}

void AppState::setDictationGeneration(qint64 value)
{
    appStateAssign(m_dictationGeneration, std::move(value), [this] { Q_EMIT dictationGenerationChanged(); });
}

void AppState::setWhisperKitWarmState(WhisperKitWarmState value)
{
    appStateAssign(m_whisperKitWarmState, std::move(value), [this] { Q_EMIT whisperKitWarmStateChanged(); });
}

void AppState::setLastReportedSecureInputPID(std::optional<qint32> value)
{
    appStateAssign(m_lastReportedSecureInputPID, std::move(value),
                   [this] { Q_EMIT lastReportedSecureInputPIDChanged(); });
}

void AppState::setActiveModeOverride(std::optional<DictationMode> value)
{
    appStateAssign(m_activeModeOverride, std::move(value), [this] { Q_EMIT activeModeOverrideChanged(); });
}

void AppState::setActiveAppRuleMode(std::optional<DictationMode> value)
{
    appStateAssign(m_activeAppRuleMode, std::move(value), [this] { Q_EMIT activeAppRuleModeChanged(); });
}

void AppState::setDictationTargetAppName(std::optional<QString> value)
{
    appStateAssign(m_dictationTargetAppName, std::move(value),
                   [this] { Q_EMIT dictationTargetAppNameChanged(); });
}
