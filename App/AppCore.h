#pragma once

#include "Core/Application.h"
#include "Flow/DictationPipeline.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoSettingsSection.h"

#include "Platform/DesktopServices.h"

#include <QObject>

#include <memory>

class ConfigurationReloader;
class DictationFlow;
class EngineConfigurator;
class HistoryOperations;
class HotkeyInstaller;
class ModeReadiness;
class OllamaProbe;
class PasteQueue;
class SettingsOperations;
class WhisperKitWarmUp;
struct AppServices;

// What differs between the application and a test of it, beside the desktop.
struct AppCoreOptions {
    // The keyring service of the API keys (tests use one of their own).
    QString credentialService = LumoKeychainCredentialStore::defaultService();
    // Where the dictations' audio comes from (tests hand in their own source).
    DictationPipeline::RecorderFactory makeRecorder = &DictationPipeline::microphone;
};

// The running application, built once by main(): the one AppState, the stores and the desktop behind it, the
// small classes that do the work and the dictation flow, each handed what it needs here and nowhere else.
// The windows see it only as the Application; the classes behind it stay private to it.
//
// Constructing it reads the settings, writes the first log line and asks the sound server for the
// microphone (off the main thread; its line follows when it answers); start() schedules the bootstrap, which
// waits for that line, reads the settings again, loads the history, starts the Ollama probe, configures the
// engine and installs the dictation key.
class AppCore : public QObject, public Application {
    Q_OBJECT
public:
    AppCore(DesktopServices desktop, AppCoreOptions options = {}, QObject* parent = nullptr);
    ~AppCore() override;

    // Schedules the bootstrap for the next turn of the event loop; bootstrapFinished() follows it.
    void start();
    // After the event loop has ended: stops the probe and the warm-up and lets the work still in flight end
    // (a few seconds at most), so that nothing is left half-done when the process ends. A recording under
    // way stops and is kept in the recovery folder untranscribed; a transcription that is still waiting then
    // stops, and its recording is kept there too.
    void shutdown();

    // The window the user works in, for the tray popup; null when the desktop does not tell.
    ActiveWindowWatcher* activeWindows() const;
    // What tells the tray popup that the user clicked elsewhere or pressed Esc; null when the desktop does
    // not.
    PopupDismissWatcher* popupDismissals() const;
    // The window that holds the keyboard, for the tray popup where it takes the keyboard; null when the
    // desktop does not tell.
    ActiveWindowWatcher* keyboardHolder() const;

    const AppState& state() const override { return *m_state; }
    DiagnosticsLog& log() const override { return *m_log; }
    void toggleDictation() override;
    void pressDictationKey() override;
    void releaseDictationKey() override;
    void cancelDictation() override;
    void updateSettings(const std::function<void(LumoAppSettings&)>& change) override;
    void selectMode(const DictationMode& mode) override;
    bool isModeReady(const DictationMode& mode) const override;
    bool hasCredential(LumoCredentialProvider provider) const override;
    QCoro::Task<void> saveCredential(QString value, LumoCredentialProvider provider) override;
    QCoro::Task<QString> savedCredential(LumoCredentialProvider provider) const override;
    void reinsertTranscript(const DictationHistoryItem& item) override;
    void showStatus(const QString& status) override;
    void deleteHistoryItem(const DictationHistoryItem& item) override;
    void clearHistory() override;
    void noteKeyBindingUsed() override;
    const DesktopWording& wording() const override;
    bool checkKeyboardAccess() const override;
    KeyboardAccess keyboardAccess() const override;
    bool grantKeyboardAccess() override;
    void recheckMicrophone() override;
    void requestReload() override;
    void retryModelPreparation() override;
    std::shared_ptr<DesktopApplications> applications() const override;

Q_SIGNALS:
    void bootstrapFinished();
    // The HUD's "Open Settings" was clicked: the settings window is wanted on `section`.
    void settingsRequested(LumoSettingsSection section);

private:
    // The tests of the core (and the screenshot tool) reach the classes behind the interface through it
    // (tests/support).
    friend struct AppCoreInternals;

    // Runs on the next turn of the event loop, so that no key callback, click or close button waits on
    // dictation work.
    void post(void (DictationFlow::*call)());

    // Declared in the order of their dependencies: the classes that do the work are destroyed before the
    // state and the services they refer to.
    std::unique_ptr<AppState> m_state;
    std::unique_ptr<AppServices> m_services;
    std::unique_ptr<DiagnosticsLog> m_log;
    std::unique_ptr<ModeReadiness> m_readiness;
    std::unique_ptr<OllamaProbe> m_ollama;
    std::unique_ptr<HistoryOperations> m_history;
    std::unique_ptr<HotkeyInstaller> m_hotkeys;
    std::unique_ptr<WhisperKitWarmUp> m_warmUp;
    std::unique_ptr<PasteQueue> m_pasteQueue;
    std::unique_ptr<DictationPipeline> m_pipeline;
    std::unique_ptr<EngineConfigurator> m_engine;
    std::unique_ptr<ConfigurationReloader> m_reloader;
    std::unique_ptr<SettingsOperations> m_settingsOperations;
    std::unique_ptr<DictationFlow> m_flow;
};
