#include "Core/ConfigurationReloader.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/EngineConfigurator.h"
#include "Core/HistoryOperations.h"
#include "Core/HotkeyInstaller.h"
#include "Core/ModeReadiness.h"
#include "Core/OllamaProbe.h"
#include "LinuxWording.h"
#include "Settings/LumoNotificationNames.h"

#include "Foundation/Detached.h"
#include "Foundation/OffThread.h"
#include "Platform/KeyringStatus.h"
#include "Platform/MicrophoneInventory.h"
#include "Platform/NotificationCenter.h"

#include <QPointer>

namespace {
QString configurationReloaderBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

ConfigurationReloader::ConfigurationReloader(AppState& state, AppServices& services, DiagnosticsLog& log,
                                             OllamaProbe& ollama, EngineConfigurator& engine,
                                             HotkeyInstaller& hotkeys, HistoryOperations& history,
                                             ModeReadiness& readiness, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
    , m_ollama(ollama)
    , m_engine(engine)
    , m_hotkeys(hotkeys)
    , m_history(history)
    , m_readiness(readiness)
    , m_damage(state, log, services.settingsStore.defaults())
{
    connect(&NotificationCenter::instance(), &NotificationCenter::posted, this,
            &ConfigurationReloader::onNotification);
    // A configuration asked for during a dictation (by anyone) is replayed when the dictation ends.
    connect(&m_engine, &EngineConfigurator::deferred, this, [this] { m_reloadPending = true; });
    // A dictation found the engine's key changed outside Lumo: the engine follows once it is over.
    connect(&m_engine, &EngineConfigurator::keyChanged, this, &ConfigurationReloader::requestReload);
    // Queued: the dictation's ending (its status, HUD, sound and log lines) comes first, and a dictation
    // begun meanwhile defers the reload again.
    for (const auto activity :
         {&AppState::isStartingChanged, &AppState::isRecordingChanged, &AppState::isTranscribingChanged}) {
        connect(&m_state, activity, this, &ConfigurationReloader::runDeferredReloadIfNeeded,
                Qt::QueuedConnection);
    }
    connect(&KeyringStatus::instance(), &KeyringStatus::changed, this,
            &ConfigurationReloader::onKeyringStatus);
    m_microphoneRecheck.setSingleShot(true);
    m_microphoneRecheck.setTimerType(Qt::PreciseTimer);
    m_microphoneRecheck.setInterval(microphoneRecheckInterval);
    connect(&m_microphoneRecheck, &QTimer::timeout, this, [this] {
        startDetached(readMicrophoneInBackground(this, ++m_microphoneReads),
                      QStringLiteral("microphone check"));
    });
}

ConfigurationReloader::~ConfigurationReloader()
{
    m_microphoneLogged.resolve(false);
}

void ConfigurationReloader::readMicrophoneAtStart()
{
    m_microphoneRechecksLeft = microphoneRechecks;
    // Until the sound server answers, nothing is known of the microphone; nothing warns of it either.
    m_state.setMicrophonePermissionStatus(QStringLiteral("notDetermined"));
    startDetached(logMicrophoneAtStart(this, ++m_microphoneReads), QStringLiteral("microphone check"));
}

QCoro::Task<void> ConfigurationReloader::logMicrophoneAtStart(QPointer<ConfigurationReloader> self,
                                                              quint64 read)
{
    const MicrophoneStatus microphone = co_await askMicrophone(self, read);
    if (self) {
        self->m_log.log(QStringLiteral("Microphone: %1, permission=%2")
                            .arg(shownName(microphone), microphone.permission()));
        self->m_microphoneLogged.resolve(true);
    }
}

QCoro::Task<void> ConfigurationReloader::bootstrap()
{
    const QPointer<ConfigurationReloader> self(this);
    co_await m_microphoneLogged.wait();
    if (!self) {
        co_return;
    }
    m_log.log(QStringLiteral("Bootstrap started"));
    // The microphone was read at construction a moment ago and the history is read just below: once each.
    loadSettings(Microphone::asRead);
    // Also finds out whether the keyring answers, off the main thread, before the engine reads its key.
    co_await m_readiness.refreshKeyPresence();
    if (!self) {
        co_return;
    }
    onKeyringStatus();
    co_await m_history.reloadHistory();
    if (!self) {
        co_return;
    }
    m_ollama.startMonitoring();
    co_await m_engine.configureBackend();
    if (!self) {
        co_return;
    }
    // The key goes in whether or not the engine could be configured: a press then says what is missing.
    if (m_hotkeys.ensureAccessibility(true)) {
        m_hotkeys.installHotkey();
    }
    Q_EMIT configured();
    m_damage.showPending();
}

void ConfigurationReloader::reloadSettings()
{
    if (loadSettings(Microphone::readAgain) == History::asLoaded) {
        return;
    }
    startDetached(
        [](QPointer<ConfigurationReloader> self) -> QCoro::Task<void> {
            if (self) {
                co_await self->m_history.reloadHistory();
            }
        }(QPointer(this)),
        QStringLiteral("history reload"));
}

ConfigurationReloader::History ConfigurationReloader::loadSettings(Microphone microphone)
{
    const LumoSettingsStore::Reading reading = m_services.settingsStore.read();
    const LumoAppSettings& settings = reading.settings;
    m_damage.report(reading);
    m_state.setSettings(settings);
    if (microphone == Microphone::readAgain) {
        recheckMicrophone();
    }
    m_log.log(
        QStringLiteral("Settings loaded: shortcut=%1, language=%2, backend=%3, paste=%4, hud=%5, "
                       "microphonePermission=%6")
            .arg(rawValue(settings.shortcut), rawValue(settings.language), rawValue(settings.speechBackend),
                 configurationReloaderBoolText(settings.pasteAutomatically),
                 configurationReloaderBoolText(settings.showHUD), m_state.microphonePermissionStatus()));
    History history = History::asLoaded;
    if (m_services.historyStore.maxRecentCount() != settings.historyLimit) {
        m_services.historyStore = m_history.makeStore(settings.historyLimit);
        history = History::renewed;
    }
    if (!settings.showHUD) {
        m_services.hudController->hide();
    }
    return history;
}

void ConfigurationReloader::requestReload()
{
    if (m_reloadQueued) {
        return;
    }
    m_reloadQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_reloadQueued = false;
            reloadConfiguration();
        },
        Qt::QueuedConnection);
}

void ConfigurationReloader::reloadConfiguration()
{
    if (m_state.isDictationActive()) {
        m_reloadPending = true;
        m_log.log(QStringLiteral("Configuration reload deferred — dictation in progress"));
        return;
    }
    m_reloadPending = false;
    m_log.log(QStringLiteral("Reloading configuration"));
    reloadSettings();
    m_ollama.refreshIfUsesChanged();
    startDetached(finishReload(this, ++m_reloads), QStringLiteral("configuration reload"));
}

QCoro::Task<void> ConfigurationReloader::finishReload(QPointer<ConfigurationReloader> self, quint64 reload)
{
    co_await self->m_engine.configureBackend();
    // A dictation that began while the keyring was asked has the engine deferred: the reload runs again
    // after it, key and all.
    if (!self || reload != self->m_reloads || self->m_reloadPending) {
        co_return;
    }
    self->installHotkeyIfNeeded();
    Q_EMIT self->configured();
    self->m_damage.showPending();
    self->m_reloadsFinished = reload;
}

void ConfigurationReloader::installHotkeyIfNeeded()
{
    // The key listens already; its access was there when it went in, and it mends a lost connection itself.
    if (m_hotkeys.listensFor(m_state.settings().shortcut)) {
        m_log.log(QStringLiteral("Hotkey unchanged; the installed hotkey is kept."));
        return;
    }
    if (m_hotkeys.ensureAccessibility(false)) {
        m_hotkeys.installHotkey();
    }
}

void ConfigurationReloader::runDeferredReloadIfNeeded()
{
    if (!m_reloadPending || m_state.isDictationActive()) {
        return;
    }
    m_log.log(QStringLiteral("Running deferred configuration reload"));
    reloadConfiguration();
}

void ConfigurationReloader::onNotification(const QString& name)
{
    if (name == lumoCredentialsDidChange()) {
        startDetached(m_readiness.refreshKeyPresence(), QStringLiteral("key presence"));
        requestReload();
    } else if (name == lumoSettingsDidChange()) {
        requestReload();
    }
}

// A keyring that answers again is read again: the engine's key and every key's presence.
void ConfigurationReloader::onKeyringStatus()
{
    const KeyringStatus::State state = KeyringStatus::instance().state();
    if (state == KeyringStatus::State::notAnswering && !m_keyringSilent) {
        m_keyringSilent = true;
        m_log.log(QStringLiteral("The keyring is not answering"));
    } else if (state == KeyringStatus::State::answering && m_keyringSilent) {
        m_keyringSilent = false;
        m_log.log(QStringLiteral("The keyring answers again"));
        startDetached(m_readiness.refreshKeyPresence(), QStringLiteral("key presence"));
        requestReload();
    }
}

void ConfigurationReloader::recheckMicrophone()
{
    m_microphoneRechecksLeft = microphoneRechecks;
    startDetached(readMicrophoneInBackground(this, ++m_microphoneReads), QStringLiteral("microphone check"));
}

QString ConfigurationReloader::shownName(const MicrophoneStatus& microphone)
{
    return microphone.available ? microphone.name : LinuxWording::systemDefaultMicrophone();
}

void ConfigurationReloader::showMicrophone(const MicrophoneStatus& microphone)
{
    m_state.setMicrophoneName(shownName(microphone));
    m_state.setMicrophonePermissionStatus(microphone.permission());
    if (!microphone.unanswered) {
        m_microphoneRecheck.stop();
    } else if (m_microphoneRechecksLeft > 0 && !m_microphoneRecheck.isActive()) {
        --m_microphoneRechecksLeft;
        m_microphoneRecheck.start();
    }
}

QCoro::Task<QString> ConfigurationReloader::readMicrophoneOffThread()
{
    m_microphoneRechecksLeft = microphoneRechecks;
    return permissionOf(askMicrophone(this, ++m_microphoneReads));
}

QCoro::Task<QString> ConfigurationReloader::permissionOf(QCoro::Task<MicrophoneStatus> asked)
{
    co_return (co_await std::move(asked)).permission();
}

// Off the main thread: a server that does not answer holds the question up to its deadline.
QCoro::Task<MicrophoneStatus> ConfigurationReloader::askMicrophone(QPointer<ConfigurationReloader> self,
                                                                   quint64 read)
{
    MicrophoneStatus microphone = co_await runOffThread(&MicrophoneInventory::defaultInput);
    // An answer older than one already shown is stale; any newer one is shown, even while later questions
    // are still out (the guide asks every second, whatever the server takes to answer).
    if (self && read > self->m_microphoneShownRead) {
        self->m_microphoneShownRead = read;
        self->showMicrophone(microphone);
    }
    co_return microphone;
}

QCoro::Task<void> ConfigurationReloader::readMicrophoneInBackground(QPointer<ConfigurationReloader> self,
                                                                    quint64 read)
{
    co_await askMicrophone(std::move(self), read);
}
