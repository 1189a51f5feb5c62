#pragma once

#include "Core/SettingsDamageReport.h"

#include "Foundation/Completion.h"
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
// active (starting, recording or forging): it is deferred, and replayed once the state says no dictation is
// active any more (on the turn of the event loop after, so that the dictation's own ending comes first),
// however many requests came in meanwhile.
//
// A reload goes through every piece in the same order as it always did, with the same texts for the user,
// but rebuilds a piece only when what it is made from changed (a piece kept says so in the log): the
// settings record is decoded only when the stored one is not the one in force, the history store is renewed
// (and the history read) only for a new limit, the Ollama server is probed only when what uses it changed,
// the engine and the dictation session with its recorder are kept for the same inputs (EngineConfigurator,
// DictationPipeline), and a dictation key installed for the same shortcut stays, with its connection and
// without a new access check. Neither the sound server nor the keyring is ever waited for on the main thread:
// the engine's key is read again at every reload, off the main thread, and the engine and the dictation key
// follow when it comes (isReloading() until then); the microphone is shown when its answer comes.
class ConfigurationReloader : public QObject {
    Q_OBJECT
public:
    ConfigurationReloader(AppState& state, AppServices& services, DiagnosticsLog& log, OllamaProbe& ollama,
                          EngineConfigurator& engine, HotkeyInstaller& hotkeys, HistoryOperations& history,
                          ModeReadiness& readiness, QObject* parent = nullptr);
    // A bootstrap still waiting for the start's microphone line goes on (and finds this gone).
    ~ConfigurationReloader() override;

    // Asks the sound server for the microphone, off the main thread, and logs the answer ("Microphone: ...")
    // when it comes; the bootstrap waits for it. Called once, at construction.
    void readMicrophoneAtStart();
    // Settings, history, the Ollama probe, the engine and, when the X display allows it, the dictation key
    // (also while the engine cannot be configured: a press then says what is missing).
    [[nodiscard]] QCoro::Task<void> bootstrap();

    // Loads the settings record and asks for the microphone again, logs them, and renews the history store
    // (and reloads the history) when the history limit changed.
    void reloadSettings();
    // Queues one reload for this turn of the event loop; further requests until it runs add nothing.
    void requestReload();
    // Reloads the settings now, then the engine and the dictation key once the engine's key is read; or
    // defers all of it while a dictation is active.
    void reloadConfiguration();
    // Runs the deferred reload once no dictation is active; AppState's activity signals call it.
    void runDeferredReloadIfNeeded();
    bool isReloadPending() const { return m_reloadPending; }
    // A reload has begun and its engine and dictation key are not in place yet.
    bool isReloading() const { return m_reloadsFinished != m_reloads; }
    // Asks the sound server for the default input device, off the main thread, into AppState.microphoneName
    // and microphonePermissionStatus when the answer comes (unless a newer read overtook it). A sound server
    // too busy to answer in time leaves the status "unknown", which the dashboard would show as a missing
    // microphone: the server is then asked again a little later, until it answers (or for about half a
    // minute; every dictation key press asks again too).
    void recheckMicrophone();
    // The same, for a caller that waits for the answer: given back as the permission ("authorized", "denied"
    // or "unknown").
    [[nodiscard]] QCoro::Task<QString> readMicrophoneOffThread();

    static constexpr std::chrono::milliseconds microphoneRecheckInterval{3000};
    static constexpr int microphoneRechecks = 10;

Q_SIGNALS:
    // The start's configuration, or the newest reload's, has run: the engine and the dictation key are in
    // place, and the last error is what configuring the engine left (set or cleared).
    void configured();

private:
    enum class Microphone { asRead, readAgain };
    enum class History { asLoaded, renewed };
    // Loads the settings record (and asks for the microphone, when asked), logs them, and renews the history
    // store for a new limit (saying so).
    History loadSettings(Microphone microphone);
    // The dictation key for the settings' shortcut: kept when it is installed for it already, otherwise
    // installed once the desktop allows it.
    void installHotkeyIfNeeded();
    // The engine, then the dictation key and what the settings' reading has to say; left to a newer reload
    // that began meanwhile.
    static QCoro::Task<void> finishReload(QPointer<ConfigurationReloader> self, quint64 reload);
    void onNotification(const QString& name);
    void onKeyringStatus();
    void showMicrophone(const MicrophoneStatus& microphone);
    static QString shownName(const MicrophoneStatus& microphone);
    static QCoro::Task<MicrophoneStatus> askMicrophone(QPointer<ConfigurationReloader> self, quint64 read);
    static QCoro::Task<QString> permissionOf(QCoro::Task<MicrophoneStatus> asked);
    static QCoro::Task<void> readMicrophoneInBackground(QPointer<ConfigurationReloader> self, quint64 read);
    static QCoro::Task<void> logMicrophoneAtStart(QPointer<ConfigurationReloader> self, quint64 read);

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
    // Counts the reloads begun, and which of them finished last.
    quint64 m_reloads = 0;
    quint64 m_reloadsFinished = 0;
    bool m_keyringSilent = false;
    // Counts the reads of the microphone, and which of them was shown last: an answer that a newer one
    // overtook is dropped.
    quint64 m_microphoneReads = 0;
    quint64 m_microphoneShownRead = 0;
    int m_microphoneRechecksLeft = 0;
    QTimer m_microphoneRecheck;
    // Settles once the start's microphone line is logged: the bootstrap's lines follow it.
    Completion<bool> m_microphoneLogged;
};
