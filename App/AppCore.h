#pragma once

#include "Core/AppServices.h"
#include "Platform/DesktopServices.h"

#include "Settings/LumoKeychainCredentialStore.h"

#include <QObject>

#include <functional>
#include <memory>

class AppState;
class ConfigurationReloader;
class DiagnosticsLog;
class DictationControls;
class DictationRequests;
class DictationSessionFactory;
class EngineConfigurator;
class HistoryOperations;
class HotkeyInstaller;
class ModeReadiness;
class OllamaProbe;
class SettingsOperations;
class WhisperKitWarmUp;

// What differs between the application and a test of its core.
struct AppCoreOptions {
    // The keyring service of the API keys (tests use one of their own).
    QString credentialService = LumoKeychainCredentialStore::defaultService();
    // The paste keys, the applications and the event sounds (tests hand in their own).
    std::function<DesktopServices()> makeDesktop = &DesktopServices::linuxDesktop;
};

// The running application's core: the one AppState, the stores behind it, and the small classes that do the
// work (each is handed the state and the services it needs). Constructing it runs the start-up sequence up
// to the first log lines; start() schedules the bootstrap, which reads the settings again, loads the history,
// starts the Ollama probe, configures the engine and installs the dictation key.
//
// Windows get the AppState to bind to and call the classes below for anything that does work.
class AppCore : public QObject {
    Q_OBJECT
public:
    explicit AppCore(AppCoreOptions options = {}, QObject* parent = nullptr);
    ~AppCore() override;

    // The dictation flow plugs in here, before start(): it answers the key, the HUD and the menus, and
    // builds the session around every configured engine. Either may be null.
    void connectDictation(DictationControls* controls, DictationSessionFactory* sessionFactory);

    // Schedules the bootstrap for the next turn of the event loop; bootstrapFinished() follows it.
    void start();
    // After the event loop has ended: stops the probe and the warm-up and lets the work still in flight end
    // (a few seconds at most), so that nothing is left half-done when the process ends.
    void shutdown();

    AppState& state() const { return *m_state; }
    AppServices& services() { return m_services; }
    DiagnosticsLog& log() const { return *m_log; }
    DictationRequests& dictation() const { return *m_requests; }
    ModeReadiness& readiness() const { return *m_readiness; }
    OllamaProbe& ollama() const { return *m_ollama; }
    HistoryOperations& history() const { return *m_history; }
    HotkeyInstaller& hotkeys() const { return *m_hotkeys; }
    WhisperKitWarmUp& warmUp() const { return *m_warmUp; }
    EngineConfigurator& engine() const { return *m_engine; }
    ConfigurationReloader& reloader() const { return *m_reloader; }
    SettingsOperations& settingsOperations() const { return *m_settingsOperations; }

Q_SIGNALS:
    void bootstrapFinished();

private:
    // Declared in the order of their dependencies: the classes that do the work are destroyed before the
    // state and the services they refer to.
    std::unique_ptr<AppState> m_state;
    AppServices m_services;
    std::unique_ptr<DiagnosticsLog> m_log;
    std::unique_ptr<DictationRequests> m_requests;
    std::unique_ptr<ModeReadiness> m_readiness;
    std::unique_ptr<OllamaProbe> m_ollama;
    std::unique_ptr<HistoryOperations> m_history;
    std::unique_ptr<HotkeyInstaller> m_hotkeys;
    std::unique_ptr<WhisperKitWarmUp> m_warmUp;
    std::unique_ptr<EngineConfigurator> m_engine;
    std::unique_ptr<ConfigurationReloader> m_reloader;
    std::unique_ptr<SettingsOperations> m_settingsOperations;
};
