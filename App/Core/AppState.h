#pragma once

#include "Core/AppDebugLogEntry.h"
#include "Core/WhisperKitWarmState.h"
#include "HUD/RecordingHUDState.h"
#include "Settings/LumoAppSettings.h"

#include "Dictation/DictationSession.h"
#include "DictationHistory/DictationHistoryItem.h"
#include "Intelligence/DictationMode.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QList>
#include <QObject>
#include <QString>

#include <memory>
#include <optional>

// What the application shows and what every window binds to: one main-thread object whose fields change only
// through their setters, each of which signals only when the stored value differs. It holds state, not
// behaviour: the start-up, reload, engine, hotkey and log code that writes these fields lives in the small
// classes beside it (wired by AppCore), and windows ask the Application for anything that does work.
class AppState : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isStarting READ isStarting NOTIFY isStartingChanged)
    Q_PROPERTY(bool isRecording READ isRecording NOTIFY isRecordingChanged)
    Q_PROPERTY(bool isTranscribing READ isTranscribing NOTIFY isTranscribingChanged)
    Q_PROPERTY(QString lastTranscript READ lastTranscript NOTIFY lastTranscriptChanged)
    Q_PROPERTY(std::optional<QString> lastError READ lastError NOTIFY lastErrorChanged)
    Q_PROPERTY(std::optional<QString> lastErrorRecording READ lastErrorRecording NOTIFY lastErrorChanged)
    Q_PROPERTY(QString statusMessage READ statusMessage NOTIFY statusMessageChanged)
    Q_PROPERTY(
        std::optional<QString> engineSetupProblem READ engineSetupProblem NOTIFY engineSetupProblemChanged)
    Q_PROPERTY(QList<DictationHistoryItem> historyItems READ historyItems NOTIFY historyItemsChanged)
    Q_PROPERTY(LumoAppSettings settings READ settings NOTIFY settingsChanged)
    Q_PROPERTY(QString microphoneName READ microphoneName NOTIFY microphoneNameChanged)
    Q_PROPERTY(QString microphonePermissionStatus READ microphonePermissionStatus NOTIFY
                   microphonePermissionStatusChanged)
    Q_PROPERTY(QList<AppDebugLogEntry> debugLogEntries READ debugLogEntries NOTIFY debugLogEntriesChanged)
    Q_PROPERTY(std::optional<bool> ollamaReachable READ ollamaReachable NOTIFY ollamaReachableChanged)
    Q_PROPERTY(RecordingHUDState* hudState READ hudState CONSTANT)
    Q_PROPERTY(SharedSpeechToTextBackend backend READ backend NOTIFY backendChanged)
    Q_PROPERTY(std::shared_ptr<DictationSession> dictationSession READ dictationSession NOTIFY
                   dictationSessionChanged)
    Q_PROPERTY(qint64 dictationGeneration READ dictationGeneration NOTIFY dictationGenerationChanged)
    Q_PROPERTY(
        WhisperKitWarmState whisperKitWarmState READ whisperKitWarmState NOTIFY whisperKitWarmStateChanged)
    Q_PROPERTY(std::optional<qint32> lastReportedSecureInputPID READ lastReportedSecureInputPID NOTIFY
                   lastReportedSecureInputPIDChanged)
    Q_PROPERTY(std::optional<DictationMode> activeModeOverride READ activeModeOverride NOTIFY
                   activeModeOverrideChanged)
    Q_PROPERTY(
        std::optional<DictationMode> activeAppRuleMode READ activeAppRuleMode NOTIFY activeAppRuleModeChanged)
    Q_PROPERTY(std::optional<QString> dictationTargetAppName READ dictationTargetAppName NOTIFY
                   dictationTargetAppNameChanged)

public:
    explicit AppState(QObject* parent = nullptr);

    // A dictation was asked to begin and its recording has not started yet. Together with recording and
    // transcribing this is "a dictation is active": nothing may swap the engine or session then.
    bool isStarting() const { return m_isStarting; }
    bool isRecording() const { return m_isRecording; }
    // From the release of the key until the dictation's result has been applied.
    bool isTranscribing() const { return m_isTranscribing; }
    bool isDictationActive() const { return m_isStarting || m_isRecording || m_isTranscribing; }

    const QString& lastTranscript() const { return m_lastTranscript; }
    const std::optional<QString>& lastError() const { return m_lastError; }
    // Where the recording of the dictation that failed with the last error was kept; none when the last
    // error is of another kind or nothing could be kept.
    const std::optional<QString>& lastErrorRecording() const { return m_lastErrorRecording; }
    const QString& statusMessage() const { return m_statusMessage; }
    // What keeps the chosen engine from being configured, in the user's words (the missing key, the runtime
    // that is not set up); none while the engine is in place.
    const std::optional<QString>& engineSetupProblem() const { return m_engineSetupProblem; }
    const QList<DictationHistoryItem>& historyItems() const { return m_historyItems; }
    const LumoAppSettings& settings() const { return m_settings; }
    const QString& microphoneName() const { return m_microphoneName; }
    // "authorized", "denied" or "unknown" here; the dashboard also knows the other values the field may hold.
    const QString& microphonePermissionStatus() const { return m_microphonePermissionStatus; }
    // Newest first, at most DiagnosticsLog::capacity.
    const QList<AppDebugLogEntry>& debugLogEntries() const { return m_debugLogEntries; }
    // None until the first probe has finished.
    const std::optional<bool>& ollamaReachable() const { return m_ollamaReachable; }
    RecordingHUDState* hudState() const { return m_hudState; }
    const SharedSpeechToTextBackend& backend() const { return m_backend; }
    const std::shared_ptr<DictationSession>& dictationSession() const { return m_dictationSession; }
    qint64 dictationGeneration() const { return m_dictationGeneration; }
    const WhisperKitWarmState& whisperKitWarmState() const { return m_whisperKitWarmState; }
    const std::optional<qint32>& lastReportedSecureInputPID() const { return m_lastReportedSecureInputPID; }
    const std::optional<DictationMode>& activeModeOverride() const { return m_activeModeOverride; }
    const std::optional<DictationMode>& activeAppRuleMode() const { return m_activeAppRuleMode; }
    const std::optional<QString>& dictationTargetAppName() const { return m_dictationTargetAppName; }

    // The mode a dictation runs through: the digit override, else the application rule's, else the selected.
    DictationMode activeMode() const;

    void setStarting(bool value);
    void setRecording(bool value);
    void setTranscribing(bool value);
    void setLastTranscript(QString value);
    // The error and the recording it kept (none for any error but a failed dictation's) change together.
    void setLastError(std::optional<QString> value, std::optional<QString> recording = std::nullopt);
    void setStatusMessage(QString value);
    void setEngineSetupProblem(std::optional<QString> value);
    void setHistoryItems(QList<DictationHistoryItem> value);
    void setSettings(LumoAppSettings value);
    void setMicrophoneName(QString value);
    void setMicrophonePermissionStatus(QString value);
    void setDebugLogEntries(QList<AppDebugLogEntry> value);
    void setOllamaReachable(std::optional<bool> value);
    void setBackend(SharedSpeechToTextBackend value);
    void setDictationSession(std::shared_ptr<DictationSession> value);
    void setDictationGeneration(qint64 value);
    void setWhisperKitWarmState(WhisperKitWarmState value);
    void setLastReportedSecureInputPID(std::optional<qint32> value);
    void setActiveModeOverride(std::optional<DictationMode> value);
    void setActiveAppRuleMode(std::optional<DictationMode> value);
    void setDictationTargetAppName(std::optional<QString> value);

Q_SIGNALS:
    void isStartingChanged();
    void isRecordingChanged();
    void isTranscribingChanged();
    void lastTranscriptChanged();
    void lastErrorChanged();
    void statusMessageChanged();
    void engineSetupProblemChanged();
    void historyItemsChanged();
    void settingsChanged();
    void microphoneNameChanged();
    void microphonePermissionStatusChanged();
    void debugLogEntriesChanged();
    void ollamaReachableChanged();
    void backendChanged();
    void dictationSessionChanged();
    void dictationGenerationChanged();
    void whisperKitWarmStateChanged();
    void lastReportedSecureInputPIDChanged();
    void activeModeOverrideChanged();
    void activeAppRuleModeChanged();
    void dictationTargetAppNameChanged();
    // The desktop changed how the dictation key reaches Lumo (Application::keyboardAccess): a trigger
    // reassigned in the desktop's shortcut settings.
    void keyboardAccessChanged();

private:
    bool m_isStarting = false;
    bool m_isRecording = false;
    bool m_isTranscribing = false;
    QString m_lastTranscript;
    std::optional<QString> m_lastError;
    std::optional<QString> m_lastErrorRecording;
    QString m_statusMessage;
    std::optional<QString> m_engineSetupProblem;
    QList<DictationHistoryItem> m_historyItems;
    LumoAppSettings m_settings;
    QString m_microphoneName;
    QString m_microphonePermissionStatus;
    QList<AppDebugLogEntry> m_debugLogEntries;
    std::optional<bool> m_ollamaReachable;
    RecordingHUDState* m_hudState;
    SharedSpeechToTextBackend m_backend;
    std::shared_ptr<DictationSession> m_dictationSession;
    qint64 m_dictationGeneration = 0;
    WhisperKitWarmState m_whisperKitWarmState = WhisperKitWarmState::notNeeded();
    std::optional<qint32> m_lastReportedSecureInputPID;
    std::optional<DictationMode> m_activeModeOverride;
    std::optional<DictationMode> m_activeAppRuleMode;
    std::optional<QString> m_dictationTargetAppName;
};
