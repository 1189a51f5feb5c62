#include "AppCore.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/DiagnosticsLog.h"
#include "Core/EngineConfigurator.h"
#include "Core/HistoryOperations.h"
#include "Core/HotkeyInstaller.h"
#include "Core/ModeReadiness.h"
#include "Core/OllamaProbe.h"
#include "Core/SettingsOperations.h"
#include "Core/WhisperKitWarmUp.h"
#include "Flow/DictationFlow.h"
#include "Flow/PasteQueue.h"
#include "LinuxWording.h"

#include "Foundation/Detached.h"
#include "Network/HttpClient.h"
#include "Platform/MicrophoneCapture.h"

#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

namespace {
// The HUD sits beside the text caret, or this far below the top of the screen when there is none.
constexpr qreal hudTopInset = 72;
} // namespace

AppCore::AppCore(DesktopServices desktop, AppCoreOptions options, QObject* parent)
    : QObject(parent)
    , m_state(std::make_unique<AppState>())
    , m_services(std::make_unique<AppServices>(
          AppServices{LumoSettingsStore(), LumoKeychainCredentialStore(options.credentialService),
                      DictationHistoryStore(DictationHistoryStore::defaultFilePath(),
                                            LumoAppSettings::defaults().historyLimit),
                      std::move(desktop), nullptr}))
{
    DesktopServices& desk = m_services->desktop;
    m_services->hudController = std::make_unique<RecordingHUDWindowController>(
        m_state->hudState(),
        RecordingHUDWindowController::Placement{
            RecordingHUDWindowController::Placement::Anchor::insertionPoint, nullptr, hudTopInset},
        desk.caretLocator.get(), desk.focusPointLocator.get(), desk.compositorRunning);
    m_services->hudController->setOverlay(desk.hudOverlay.get());

    m_log = std::make_unique<DiagnosticsLog>(*m_state);
    m_readiness = std::make_unique<ModeReadiness>(*m_state, m_services->credentialStore);
    m_ollama = std::make_unique<OllamaProbe>(*m_state, *m_log);
    m_history = std::make_unique<HistoryOperations>(*m_state, *m_services, *m_log);
    m_hotkeys = std::make_unique<HotkeyInstaller>(*m_state, *m_log, desk.keyboardMonitors,
                                                  desk.keyboardAccess, desk.wording);
    m_warmUp = std::make_unique<WhisperKitWarmUp>(*m_state);
    m_pasteQueue = std::make_unique<PasteQueue>(*desk.paster, m_log->sink());
    m_pipeline = std::make_unique<DictationPipeline>(*m_state, *m_services, *m_log, *m_pasteQueue,
                                                     std::move(options.makeRecorder));
    m_engine = std::make_unique<EngineConfigurator>(*m_state, *m_services, *m_log, *m_hotkeys, *m_warmUp,
                                                    *m_pipeline);
    m_reloader = std::make_unique<ConfigurationReloader>(*m_state, *m_services, *m_log, *m_ollama, *m_engine,
                                                         *m_hotkeys, *m_history, *m_readiness);
    m_settingsOperations = std::make_unique<SettingsOperations>(*m_state, *m_services, *m_log);
    m_flow = std::make_unique<DictationFlow>(*m_state, *m_services, *m_log, *m_reloader, *m_hotkeys,
                                             *m_history, *m_readiness, *m_pipeline, *m_engine, *m_pasteQueue);

    // The key's callbacks come from inside the keyboard listener: the flow answers on the next turn.
    DictationFlow* flow = m_flow.get();
    connect(m_hotkeys.get(), &HotkeyInstaller::dictationKeyPressed, flow,
            &DictationFlow::beginDictationInteraction, Qt::QueuedConnection);
    connect(m_hotkeys.get(), &HotkeyInstaller::dictationKeyReleased, flow,
            &DictationFlow::endDictationInteraction, Qt::QueuedConnection);
    connect(m_hotkeys.get(), &HotkeyInstaller::dictationKeyTyped, flow,
            &DictationFlow::handleKeyWhileDictating, Qt::QueuedConnection);
    connect(m_hotkeys.get(), &HotkeyInstaller::keyboardBlocked, flow, &DictationFlow::reportTapBlocked,
            Qt::QueuedConnection);
    connect(m_hotkeys.get(), &HotkeyInstaller::dictationKeysChanged, m_services->desktop.paster.get(),
            &TextPaster::keepKeysHeld);
    // After sleep the servers have long closed the connections kept for the next upload or prompt, and what
    // is sent on one may go nowhere: the next request opens a new one.
    connect(desk.loginSession.get(), &LoginSessionWatcher::resumed, this,
            [] { HttpClient::dropKeptConnections(); });
    if (DesktopShortcuts* shortcuts = desk.dictationShortcuts.get()) {
        connect(shortcuts, &DesktopShortcuts::dictationPressed, this, &AppCore::pressDictationKey);
        connect(shortcuts, &DesktopShortcuts::dictationReleased, this, &AppCore::releaseDictationKey);
        connect(shortcuts, &DesktopShortcuts::dictationToggled, this, &AppCore::toggleDictation);
        connect(shortcuts, &DesktopShortcuts::cancelPressed, this, &AppCore::cancelDictation);
        connect(shortcuts, &DesktopShortcuts::accessChanged, this, [this] {
            Q_EMIT m_state->keyboardAccessChanged();
            // Once the desktop has handed the key over, the key is ready: the status says which.
            if (m_services->desktop.keyboardAccess().granted) {
                m_reloader->requestReload();
            }
        });
    }
    m_services->hudController->onCancel = [self = QPointer(this)] {
        if (self) {
            self->post(&DictationFlow::cancelDictation);
        }
    };
    m_services->hudController->onOpenSettings = [self = QPointer(this)](LumoSettingsSection section) {
        if (self) {
            Q_EMIT self->settingsRequested(section);
        }
    };

    const LumoSettingsStore::Reading settings = m_services->settingsStore.read();
    m_state->setSettings(settings.settings);
    m_services->historyStore = m_history->makeStore(settings.settings.historyLimit);

    m_log->log(QStringLiteral("App started. ") + DiagnosticsLog::runtimeIdentityDescription());
    // The sound server answers off the main thread; its line follows this one, and the bootstrap follows it.
    m_reloader->readMicrophoneAtStart();
}

AppCore::~AppCore() = default;

void AppCore::start()
{
    m_services->desktop.loginSession->start();
    if (m_services->desktop.caretLocator) {
        m_services->desktop.caretLocator->start();
    }
    if (m_services->desktop.dictationShortcuts) {
        m_services->desktop.dictationShortcuts->start();
    }
    QTimer::singleShot(0, this, [this] {
        startDetached(
            [](QPointer<AppCore> self) -> QCoro::Task<void> {
                co_await self->m_reloader->bootstrap();
                // Once the tray icon is up and the key installed, the sound server is connected ahead of
                // the first dictation, which then opens only its stream: making the connection is not among
                // what stands between the key and the first words.
                QThreadPool::globalInstance()->start(&MicrophoneCapture::connectAhead);
                // After the configuration, which sets or clears the last error.
                if (self) {
                    co_await self->m_flow->tellRecordingsKeptAtQuit();
                }
                if (self) {
                    Q_EMIT self->bootstrapFinished();
                }
            }(QPointer(this)),
            QStringLiteral("bootstrap"));
    });
}

void AppCore::shutdown()
{
    m_ollama->stop();
    m_warmUp->cancel();
    // A recording under way (the session ends while the key is held) is kept in the recovery folder.
    m_flow->endRecordingForQuit();
    // A dictation still being transcribed gets the time an answer usually takes; after that its request
    // stops and its recording goes to the recovery folder rather than away with the process.
    if (drainDetachedTasks(std::chrono::seconds(3))) {
        return;
    }
    m_pipeline->stopTranscriptions();
    if (!drainDetachedTasks(std::chrono::seconds(3))) {
        m_log->log(
            QStringLiteral("Quitting with %1 background task(s) still running").arg(runningDetachedTasks()));
    }
}

ActiveWindowWatcher* AppCore::activeWindows() const
{
    return m_services->desktop.activeWindows.get();
}

PopupDismissWatcher* AppCore::popupDismissals() const
{
    return m_services->desktop.popupDismissals.get();
}

ActiveWindowWatcher* AppCore::keyboardHolder() const
{
    return m_services->desktop.keyboardHolder.get();
}

void AppCore::post(void (DictationFlow::*call)())
{
    QMetaObject::invokeMethod(m_flow.get(), call, Qt::QueuedConnection);
}

void AppCore::toggleDictation()
{
    post(&DictationFlow::toggleDictationFromMenu);
}

void AppCore::pressDictationKey()
{
    post(&DictationFlow::beginDictationInteraction);
}

void AppCore::releaseDictationKey()
{
    post(&DictationFlow::endDictationInteraction);
}

void AppCore::cancelDictation()
{
    post(&DictationFlow::cancelDictation);
}

void AppCore::updateSettings(const std::function<void(LumoAppSettings&)>& change)
{
    m_settingsOperations->updateSettings(change);
}

void AppCore::selectMode(const DictationMode& mode)
{
    m_settingsOperations->selectMode(mode);
}

bool AppCore::isModeReady(const DictationMode& mode) const
{
    return m_readiness->isModeReady(mode);
}

bool AppCore::hasCredential(LumoCredentialProvider provider) const
{
    return m_readiness->hasLLMKey(provider);
}

QCoro::Task<void> AppCore::saveCredential(QString value, LumoCredentialProvider provider)
{
    return m_settingsOperations->saveCredential(std::move(value), provider);
}

QCoro::Task<QString> AppCore::savedCredential(LumoCredentialProvider provider) const
{
    return m_settingsOperations->savedCredential(provider);
}

void AppCore::reinsertTranscript(const DictationHistoryItem& item)
{
    m_history->reinsertTranscript(item);
}

void AppCore::showStatus(const QString& status)
{
    m_state->setStatusMessage(status);
}

void AppCore::deleteHistoryItem(const DictationHistoryItem& item)
{
    m_history->deleteHistoryItem(item);
}

void AppCore::clearHistory()
{
    m_history->clearHistory();
}

void AppCore::noteKeyBindingUsed()
{
    if (m_services->desktop.dictationShortcuts) {
        m_services->desktop.dictationShortcuts->noteBindingUsed();
    }
}

const DesktopWording& AppCore::wording() const
{
    return m_services->desktop.wording;
}

bool AppCore::checkKeyboardAccess() const
{
    return keyboardAccess().granted;
}

KeyboardAccess AppCore::keyboardAccess() const
{
    return m_services->desktop.keyboardAccess();
}

bool AppCore::grantKeyboardAccess()
{
    m_log->log(LinuxWording::keyboardAccessCheckRequested());
    const bool granted = m_hotkeys->ensureAccessibility(true);
    // A desktop that refused or took back its shortcuts is asked once more.
    if (!granted && m_services->desktop.dictationShortcuts) {
        m_services->desktop.dictationShortcuts->start();
    }
    if (granted) {
        m_log->log(LinuxWording::keyboardAccessFoundInstallingKey());
        m_reloader->reloadConfiguration();
    }
    return granted;
}

void AppCore::recheckMicrophone()
{
    m_reloader->recheckMicrophone();
}

void AppCore::requestReload()
{
    m_reloader->requestReload();
}

void AppCore::retryModelPreparation()
{
    m_engine->retryWhisperKitPrewarm();
}

std::shared_ptr<DesktopApplications> AppCore::applications() const
{
    return m_services->desktop.applications;
}
