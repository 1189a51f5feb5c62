#include "Core/AppCore.h"

#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/DiagnosticsLog.h"
#include "Core/DictationRequests.h"
#include "Core/EngineConfigurator.h"
#include "Core/HistoryOperations.h"
#include "Core/HotkeyInstaller.h"
#include "Core/ModeReadiness.h"
#include "Core/OllamaProbe.h"
#include "Core/SettingsOperations.h"
#include "Core/WhisperKitWarmUp.h"
#include "LumoMigration.h"

#include "Foundation/Detached.h"
#include "Platform/AtspiTextCaretLocator.h"
#include "Platform/X11/X11FocusPointLocator.h"
#include "Platform/X11/X11KeyboardMonitor.h"

#include <QGuiApplication>
#include <QPointer>
#include <QTimer>

namespace {
// The HUD sits beside the text caret, or this far below the top of the screen when there is none.
constexpr qreal hudTopInset = 72;

AppServices makeServices(const AppCoreOptions& options)
{
    return AppServices{LumoSettingsStore(),
                       LumoKeychainCredentialStore(options.credentialService),
                       DictationHistoryStore(DictationHistoryStore::defaultFilePath(),
                                             LumoAppSettings::defaults().historyLimit),
                       std::make_unique<AtspiTextCaretLocator>(),
                       std::make_unique<X11FocusPointLocator>(),
                       nullptr,
                       options.makeDesktop(),
                       nullptr,
                       {},
                       std::make_unique<LoginSessionWatcher>()};
}
} // namespace

AppCore::AppCore(AppCoreOptions options, QObject* parent)
    : QObject(parent)
    , m_state(std::make_unique<AppState>())
    , m_services(makeServices(options))
{
    // Before the first read of the settings, so that what the former product stored is seen at once.
    LumoMigration::runIfNeeded();
    m_services.paster =
        std::make_unique<ClipboardPaster>(QGuiApplication::clipboard(), m_services.desktop.pasteKeys.get());
    m_services.hudController = std::make_unique<RecordingHUDWindowController>(
        m_state->hudState(),
        RecordingHUDWindowController::Placement{
            RecordingHUDWindowController::Placement::Anchor::insertionPoint, nullptr, hudTopInset},
        m_services.caretLocator.get(), m_services.focusPointLocator.get());

    m_log = std::make_unique<DiagnosticsLog>(*m_state);
    m_requests = std::make_unique<DictationRequests>(*m_log);
    m_readiness = std::make_unique<ModeReadiness>(*m_state, m_services.credentialStore);
    m_ollama = std::make_unique<OllamaProbe>(*m_state, *m_log);
    m_history = std::make_unique<HistoryOperations>(*m_state, m_services, *m_log);
    m_hotkeys = std::make_unique<HotkeyInstaller>(*m_state, *m_log, *m_requests,
                                                  [] { return std::make_unique<X11KeyboardMonitor>(); });
    m_warmUp = std::make_unique<WhisperKitWarmUp>(*m_state);
    m_engine = std::make_unique<EngineConfigurator>(*m_state, m_services, *m_log, *m_hotkeys, *m_warmUp);
    m_reloader = std::make_unique<ConfigurationReloader>(*m_state, m_services, *m_log, *m_ollama, *m_engine,
                                                         *m_hotkeys, *m_history, *m_readiness);
    m_settingsOperations = std::make_unique<SettingsOperations>(*m_state, m_services, *m_log);

    const LumoSettingsStore::Reading settings = m_services.settingsStore.read();
    m_state->setSettings(settings.settings);
    m_reloader->readMicrophone();
    m_services.historyStore = m_history->makeStore(settings.historyCap());
    m_services.hudController->onCancel = [requests = QPointer(m_requests.get())] {
        if (requests) {
            requests->cancel();
        }
    };

    m_log->log(QStringLiteral("App started. ") + DiagnosticsLog::runtimeIdentityDescription());
    m_log->log(QStringLiteral("Microphone: %1, permission=%2")
                   .arg(m_state->microphoneName(), m_state->microphonePermissionStatus()));
}

AppCore::~AppCore() = default;

void AppCore::connectDictation(DictationControls* controls, DictationSessionFactory* sessionFactory)
{
    m_requests->connectControls(controls);
    m_engine->setSessionFactory(sessionFactory);
}

void AppCore::shutdown()
{
    m_ollama->stop();
    m_warmUp->cancel();
    if (!drainDetachedTasks(std::chrono::seconds(3))) {
        m_log->log(
            QStringLiteral("Quitting with %1 background task(s) still running").arg(runningDetachedTasks()));
    }
}

void AppCore::start()
{
    m_services.loginSession->start();
    QTimer::singleShot(0, this, [this] {
        startDetached(
            [](QPointer<AppCore> self) -> QCoro::Task<void> {
                co_await self->m_reloader->bootstrap();
                if (self) {
                    Q_EMIT self->bootstrapFinished();
                }
            }(QPointer(this)),
            QStringLiteral("bootstrap"));
    });
}
