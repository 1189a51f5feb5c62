#include "Core/AppState.h"

namespace {

// Stores value and runs notify only when it differs from what is stored (objects: when it is another object).
template <typename T, typename Notify> void assign(T& stored, T value, Notify notify)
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
    assign(m_isStarting, std::move(value), [this] { Q_EMIT isStartingChanged(); });
}

void AppState::setRecording(bool value)
{
    assign(m_isRecording, std::move(value), [this] { Q_EMIT isRecordingChanged(); });
}

void AppState::setTranscribing(bool value)
{
    assign(m_isTranscribing, std::move(value), [this] { Q_EMIT isTranscribingChanged(); });
}

void AppState::setLastTranscript(QString value)
{
    assign(m_lastTranscript, std::move(value), [this] { Q_EMIT lastTranscriptChanged(); });
}

void AppState::setLastError(std::optional<QString> value)
{
    assign(m_lastError, std::move(value), [this] { Q_EMIT lastErrorChanged(); });
}

void AppState::setStatusMessage(QString value)
{
    assign(m_statusMessage, std::move(value), [this] { Q_EMIT statusMessageChanged(); });
}

void AppState::setHistoryItems(QList<DictationHistoryItem> value)
{
    assign(m_historyItems, std::move(value), [this] { Q_EMIT historyItemsChanged(); });
}

void AppState::setSettings(LumoAppSettings value)
{
    assign(m_settings, std::move(value), [this] { Q_EMIT settingsChanged(); });
}

void AppState::setMicrophoneName(QString value)
{
    assign(m_microphoneName, std::move(value), [this] { Q_EMIT microphoneNameChanged(); });
}

void AppState::setMicrophonePermissionStatus(QString value)
{
    assign(m_microphonePermissionStatus, std::move(value),
           [this] { Q_EMIT microphonePermissionStatusChanged(); });
}

void AppState::setDebugLogEntries(QList<AppDebugLogEntry> value)
{
    assign(m_debugLogEntries, std::move(value), [this] { Q_EMIT debugLogEntriesChanged(); });
}

void AppState::setOllamaReachable(std::optional<bool> value)
{
    assign(m_ollamaReachable, std::move(value), [this] { Q_EMIT ollamaReachableChanged(); });
}

void AppState::setBackend(SharedSpeechToTextBackend value)
{
    assign(m_backend, std::move(value), [this] { Q_EMIT backendChanged(); });
}

void AppState::setDictationSession(std::shared_ptr<DictationSession> value)
{
    assign(m_dictationSession, std::move(value), [this] { Q_EMIT dictationSessionChanged(); });
}

void AppState::setDictationGeneration(qint64 value)
{
    assign(m_dictationGeneration, std::move(value), [this] { Q_EMIT dictationGenerationChanged(); });
}

void AppState::setWhisperKitWarmState(WhisperKitWarmState value)
{
    assign(m_whisperKitWarmState, std::move(value), [this] { Q_EMIT whisperKitWarmStateChanged(); });
}

void AppState::setLastReportedSecureInputPID(std::optional<qint32> value)
{
    assign(m_lastReportedSecureInputPID, std::move(value),
           [this] { Q_EMIT lastReportedSecureInputPIDChanged(); });
}

void AppState::setActiveModeOverride(std::optional<DictationMode> value)
{
    assign(m_activeModeOverride, std::move(value), [this] { Q_EMIT activeModeOverrideChanged(); });
}

void AppState::setActiveAppRuleMode(std::optional<DictationMode> value)
{
    assign(m_activeAppRuleMode, std::move(value), [this] { Q_EMIT activeAppRuleModeChanged(); });
}

void AppState::setDictationTargetAppName(std::optional<QString> value)
{
    assign(m_dictationTargetAppName, std::move(value), [this] { Q_EMIT dictationTargetAppNameChanged(); });
}
