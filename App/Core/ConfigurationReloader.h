#pragma once

#include "Core/SettingsDamageReport.h"

#include "Platform/MicrophoneInventory.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>

class AppState;
class DiagnosticsLog;
class EngineConfigurator;
class HistoryOperations;
class HotkeyInstaller;
class ModeReadiness;
class OllamaProbe;
struct AppServices;

// Start-up and every later change of the configuration: the bootstrap that runs once after construction,
// reloading the settings, and reloading the whole configuration when the settings or the keys change.
//
// The windows write the settings once per keystroke, so reload requests are coalesced: any number of
// requests before the event loop comes round again make one reload. A reload never runs while a dictation is
// active (starting, recording or forging): it is deferred, and runDeferredReloadIfNeeded() replays it once
// when the dictation has ended, however many requests came in meanwhile.
class ConfigurationReloader : public QObject {
    Q_OBJECT
public:
    ConfigurationReloader(AppState& state, AppServices& services, DiagnosticsLog& log, OllamaProbe& ollama,
                          EngineConfigurator& engine, HotkeyInstaller& hotkeys, HistoryOperations& history,
                          ModeReadiness& readiness, QObject* parent = nullptr);

    // Settings, history, the Ollama probe, the engine and, when the X display allows it, the dictation key
    // (also while the engine cannot be configured: a press then says what is missing).
    [[nodiscard]] QCoro::Task<void> bootstrap();

    // Loads the settings record and the microphone again, logs them, and renews the history store.
    void reloadSettings();
    // Queues one reload for this turn of the event loop; further requests until it runs add nothing.
    void requestReload();
    // Reloads settings and engine and reinstalls the key now, or defers that while a dictation is active.
    void reloadConfiguration();
    // Runs the deferred reload once no dictation is active; called by the dictation flow when one ends.
    void runDeferredReloadIfNeeded();
    bool isReloadPending() const { return m_reloadPending; }
    // Reads the default input device into AppState.microphoneName and microphonePermissionStatus. A sound
    // server too busy to answer in time leaves the status "unknown", which the dashboard would show as a
    // missing microphone: the server is then asked again a little later, off the main thread, until it
    // answers (or for about half a minute; every dictation key press asks again too).
    void readMicrophone();
    // The same question off the main thread, for a caller that must not wait on the sound server: the answer
    // is shown as readMicrophone shows it (unless a newer read overtook it) and given back as the permission
    // ("authorized", "denied" or "unknown").
    [[nodiscard]] QCoro::Task<QString> readMicrophoneOffThread();

    static constexpr std::chrono::milliseconds microphoneRecheckInterval{3000};
    static constexpr int microphoneRechecks = 10;

private:
    enum class Microphone { asRead, readAgain };
    // Loads the settings record (and the microphone, when asked), logs them, and renews the history store.
    void loadSettings(Microphone microphone);
    void onNotification(const QString& name);
    void onKeyringStatus();
    void showMicrophone(const MicrophoneStatus& microphone);
    static QCoro::Task<QString> askMicrophone(QPointer<ConfigurationReloader> self, quint64 read);
    static QCoro::Task<void> recheckMicrophone(QPointer<ConfigurationReloader> self, quint64 read);

    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
    OllamaProbe& m_ollama;
    EngineConfigurator& m_engine;
    HotkeyInstaller& m_hotkeys;
    HistoryOperations& m_history;
    ModeReadiness& m_readiness;
    SettingsDamageReport m_damage;
    bool m_reloadQueued = false;
    bool m_reloadPending = false;
    bool m_keyringSilent = false;
    // Counts the reads of the microphone: an answer that a newer read overtook is dropped.
    quint64 m_microphoneReads = 0;
    int m_microphoneRechecksLeft = 0;
    QTimer m_microphoneRecheck;
};
