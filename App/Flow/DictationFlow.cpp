#include "Flow/DictationFlow.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/DiagnosticsLog.h"
#include "Core/DictationKeyCodes.h"
#include "Core/HistoryOperations.h"
#include "Core/HotkeyInstaller.h"
#include "Core/LogRedaction.h"
#include "Core/ModeReadiness.h"
#include "DisplayTexts.h"
#include "Flow/DictationPipeline.h"

#include "Dictation/DictationSession.h"
#include "DictationHistory/DictationStats.h"
#include "Foundation/Detached.h"
#include "Foundation/Graphemes.h"
#include "Foundation/LinuxWording.h"

#include <QTimer>

namespace {
using Result = DictationSessionCommandResult;

constexpr double startedVolume = 0.25;
constexpr double failedVolume = 0.25;
constexpr double completedVolume = 0.3;

QString boolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

DictationFlow::DictationFlow(AppState& state, AppServices& services, DiagnosticsLog& log,
                             ConfigurationReloader& reloader, HotkeyInstaller& hotkeys,
                             HistoryOperations& history, const ModeReadiness& readiness,
                             DictationPipeline& pipeline, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
    , m_reloader(reloader)
    , m_hotkeys(hotkeys)
    , m_history(history)
    , m_readiness(readiness)
    , m_pipeline(pipeline)
    , m_keys(state, log, readiness, hotkeys)
{
}

DictationFlow::~DictationFlow() = default;

void DictationFlow::beginDictationInteraction()
{
    const std::shared_ptr<DictationSession> session = m_state.dictationSession();
    if (!session) {
        m_log.log(
            QStringLiteral("Begin dictation requested, but session is missing. Reloading configuration."));
        m_reloader.reloadConfiguration();
        return;
    }
    if (m_current || m_forging) {
        m_log.log(QStringLiteral("Dictation command ignored"));
        return;
    }
    if (m_services.desktop.loginSession->isLocked()) {
        m_log.log(QStringLiteral("Dictation key ignored — the screen is locked"));
        return;
    }
    if (!ensureMicrophone()) {
        return;
    }
    auto context = std::make_shared<DictationContext>();
    captureTarget(*context);
    m_current = context;
    m_state.setStarting(true);
    //: Status message
    m_state.setStatusMessage(tr("Starting the microphone …"));
    m_log.log(QStringLiteral("Begin dictation interaction"));
    // A dictation cancelled while forged may still be leaving the session; this one records once it has
    // (see forge), if its key is still held then.
    if (!m_windingDown) {
        startDetached(start(this, session, context), QStringLiteral("dictation start"));
    }
}

// Linux asks no permission for the microphone: what counts is that the sound server offers one. That was
// read at the last settings reload; only when it found none is the server asked again (a microphone may
// have been plugged in since), so a press normally costs nothing here. A server too busy to answer in time
// ("unknown") does not refuse the dictation: the recording's own start then tells whether there is a
// microphone, and a busy machine keeps what the user says.
bool DictationFlow::ensureMicrophone()
{
    if (m_state.microphonePermissionStatus() != QLatin1String("authorized")) {
        m_reloader.readMicrophone();
    }
    const QString status = m_state.microphonePermissionStatus();
    m_log.log(QStringLiteral("Microphone permission check: ") + status);
    if (status == QLatin1String("authorized") || status == QLatin1String("unknown")) {
        return true;
    }
    m_state.setStatusMessage(LinuxWording::noMicrophoneStatus());
    m_state.setLastError(LinuxWording::noMicrophoneError());
    m_log.log(QStringLiteral("Microphone permission denied"));
    return false;
}

void DictationFlow::captureTarget(DictationContext& context)
{
    context.target = m_services.desktop.applications->frontmost();
    m_state.setDictationTargetAppName(context.targetName());
    m_state.setActiveAppRuleMode(std::nullopt);
    if (!context.target || context.target->bundleID.isEmpty()) {
        return;
    }
    const LumoAppSettings& settings = m_state.settings();
    const auto rule =
        std::find_if(settings.appModeRules.cbegin(), settings.appModeRules.cend(),
                     [&](const AppModeRule& rule) { return rule.bundleID == context.target->bundleID; });
    if (rule == settings.appModeRules.cend()) {
        return;
    }
    const auto mode = std::find_if(settings.modes.cbegin(), settings.modes.cend(),
                                   [&](const DictationMode& mode) { return mode.id == rule->modeID; });
    if (mode == settings.modes.cend()) {
        return;
    }
    if (!m_readiness.isModeReady(*mode)) {
        m_log.log(QStringLiteral("App rule for %1 skipped — mode '%2' is not configured")
                      .arg(rule->appName, mode->name));
        return;
    }
    context.appRuleMode = *mode;
    m_state.setActiveAppRuleMode(*mode);
    m_log.log(QStringLiteral("App rule applied: %1 → %2").arg(rule->appName, mode->name));
}

QCoro::Task<void> DictationFlow::start(QPointer<DictationFlow> self,
                                       std::shared_ptr<DictationSession> session,
                                       std::shared_ptr<DictationContext> context)
{
    context->recordingRequested = true;
    const Result result = co_await session->beginInteraction();
    if (self) {
        self->applyStart(result, context);
    }
}

void DictationFlow::endDictationInteraction()
{
    const std::shared_ptr<DictationSession> session = m_state.dictationSession();
    if (!session) {
        m_log.log(
            QStringLiteral("End dictation requested, but session is missing. Reloading configuration."));
        m_reloader.reloadConfiguration();
        return;
    }
    m_log.log(QStringLiteral("End dictation interaction"));
    if (!m_current) {
        m_log.log(QStringLiteral("Dictation command ignored"));
        return;
    }
    const std::shared_ptr<DictationContext> context = std::exchange(m_current, nullptr);
    if (!context->recordingRequested) {
        m_log.log(QStringLiteral("Dictation key released before the microphone started"));
        context->token.cancel();
        finish();
        m_reloader.runDeferredReloadIfNeeded();
        return;
    }
    //: Status while transcribing/cleaning
    m_state.setStatusMessage(tr("Lumo is forging the text …"));
    m_state.setStarting(false);
    m_state.setTranscribing(true);
    RecordingHUDState& hud = *m_state.hudState();
    hud.setPhase(RecordingHUDState::Phase::forging());
    hud.setForgePreparingModel(m_state.settings().speechBackend == LumoSpeechBackendChoice::localWhisperKit &&
                               m_state.whisperKitWarmState().kind() != WhisperKitWarmState::Kind::warm);
    showHUD();
    m_state.setRecording(false);

    const qint64 generation = m_state.dictationGeneration() + 1;
    m_state.setDictationGeneration(generation);
    context->generation = generation;
    m_forging = context;
    m_pipeline.bindForging(session, context);
    startDetached(forge(this, session, context), QStringLiteral("dictation forging"));
}

QCoro::Task<void> DictationFlow::forge(QPointer<DictationFlow> self,
                                       std::shared_ptr<DictationSession> session,
                                       std::shared_ptr<DictationContext> context)
{
    const Result result = co_await session->endInteraction();
    if (!self) {
        co_return;
    }
    self->applyForge(result, context);
    if (self->m_windingDown != context) {
        co_return;
    }
    self->m_windingDown.reset();
    const std::shared_ptr<DictationContext> waiting = self->m_current;
    if (waiting && !waiting->recordingRequested) {
        startDetached(start(self, session, waiting), QStringLiteral("dictation start"));
    }
}

void DictationFlow::cancelDictation()
{
    const std::shared_ptr<DictationSession> session = m_state.dictationSession();
    if (!session) {
        return;
    }
    m_log.log(QStringLiteral("Cancelling dictation"));
    if (m_forging) {
        const std::shared_ptr<DictationContext> context = std::exchange(m_forging, nullptr);
        context->token.cancel();
        m_windingDown = context;
        m_state.setDictationGeneration(m_state.dictationGeneration() + 1);
        m_log.log(QStringLiteral("Dictation cancelled during forging"));
        cancelled();
        return;
    }
    if (!m_current) {
        m_log.log(QStringLiteral("Dictation command ignored"));
        return;
    }
    const std::shared_ptr<DictationContext> context = std::exchange(m_current, nullptr);
    context->token.cancel();
    m_state.setDictationGeneration(m_state.dictationGeneration() + 1);
    m_state.setStarting(false);
    m_state.setRecording(false);
    if (context->recordingRequested) {
        startDetached(stopRecording(this, session), QStringLiteral("dictation cancel"));
        return;
    }
    m_log.log(QStringLiteral("Dictation cancelled"));
    cancelled();
}

QCoro::Task<void> DictationFlow::stopRecording(QPointer<DictationFlow> self,
                                               std::shared_ptr<DictationSession> session)
{
    const Result result = co_await session->cancelRecording();
    if (!self) {
        co_return;
    }
    self->m_log.log(result.kind() == Result::Kind::cancelled ? QStringLiteral("Dictation cancelled")
                                                             : QStringLiteral("Dictation command ignored"));
    // A newer dictation may have started meanwhile; the cancelled one has no say over its state.
    if (!self->m_current && !self->m_forging) {
        self->cancelled();
    }
}

void DictationFlow::toggleDictationFromMenu()
{
    m_log.log(QStringLiteral("Dictation toggle requested. isRecording=%1, isTranscribing=%2")
                  .arg(boolText(m_state.isRecording()), boolText(m_state.isTranscribing())));
    if (m_current) {
        endDictationInteraction();
    } else {
        beginDictationInteraction();
    }
}

void DictationFlow::handleKeyWhileDictating(quint16 keyCode)
{
    if (keyCode == DictationKeyCodes::escape) {
        if (m_current || m_forging) {
            cancelDictation();
        }
        return;
    }
    const std::optional<int> digit = DictationKeyCodes::digit(keyCode);
    if (digit && m_current && m_state.isRecording()) {
        m_keys.applyDigit(*digit, *m_current);
    }
}

void DictationFlow::reportTapBlocked(std::optional<qint32> holderPID)
{
    m_keys.reportTapBlocked(holderPID);
}

void DictationFlow::applyStart(const Result& result, const std::shared_ptr<DictationContext>& context)
{
    if (context != m_current) {
        // Released or cancelled while the microphone started: the stop took the recording over.
        m_log.log(QStringLiteral("Dictation command ignored"));
        return;
    }
    switch (result.kind()) {
    case Result::Kind::startedRecording:
        recordingStarted(*context);
        return;
    case Result::Kind::failed:
        m_current.reset();
        failed(result.message());
        return;
    case Result::Kind::ignored:
    case Result::Kind::cancelled:
    case Result::Kind::completed:
        m_log.log(QStringLiteral("Dictation command ignored"));
        m_current.reset();
        finish();
        m_reloader.runDeferredReloadIfNeeded();
        return;
    }
}

void DictationFlow::applyForge(const Result& result, const std::shared_ptr<DictationContext>& context)
{
    if (context != m_forging) {
        m_log.log(QStringLiteral("Forge result dropped — generation %1 superseded by %2")
                      .arg(context->generation)
                      .arg(m_state.dictationGeneration()));
        return;
    }
    m_forging.reset();
    switch (result.kind()) {
    case Result::Kind::completed:
        completed(result.insertedText(), *context);
        return;
    case Result::Kind::failed:
        failed(result.message());
        return;
    case Result::Kind::startedRecording:
    case Result::Kind::ignored:
    case Result::Kind::cancelled:
        m_log.log(QStringLiteral("Dictation command ignored"));
        m_services.hudController->hide();
        finish();
        m_reloader.runDeferredReloadIfNeeded();
        return;
    }
}

void DictationFlow::recordingStarted(const DictationContext& context)
{
    m_state.setStarting(false);
    m_state.setRecording(true);
    m_state.setTranscribing(false);
    m_state.setLastError(std::nullopt);
    //: Status while recording
    m_state.setStatusMessage(tr("Lumo is listening …"));
    m_log.log(QStringLiteral("Recording started"));
    // Saved now rather than when the text arrives, so that the paste itself is quick.
    m_services.paster->saveClipboard();

    RecordingHUDState& hud = *m_state.hudState();
    const DictationMode mode = context.mode(m_state.settings());
    hud.setModeTitle(DisplayTexts::displayTitle(mode));
    hud.setModeSymbol(mode.symbolName);
    const SharedSpeechToTextBackend& backend = m_state.backend();
    hud.setEngineName(backend ? backend->shortName() : QString());
    hud.setEngineRunsLocally(backend && backend->capabilities().runsLocally);
    hud.beginRecording(QDateTime::currentDateTimeUtc());
    showHUD();
    play(EventSound::recordingStarted, startedVolume);
}

void DictationFlow::completed(const std::optional<QString>& text, const DictationContext& context)
{
    if (text) {
        m_state.setLastTranscript(*text);
    }
    // What the paste step did, not what the setting says now: a dropped or held-back paste did not insert.
    const DictationInsertionStatus insertion =
        context.insertion.value_or(DictationInsertionStatus::notInserted);
    if (context.history) {
        startDetached(m_history.savePendingHistory(*context.history, insertion),
                      QStringLiteral("history save"));
    }
    finish();

    RecordingHUDState& hud = *m_state.hudState();
    if (!text) {
        //: Status for empty transcript
        m_state.setStatusMessage(tr("Lumo heard nothing"));
        m_log.log(QStringLiteral("Dictation completed with empty transcript"));
        hud.setPhase(RecordingHUDState::Phase::heardNothing());
        hideHUDAfterDelay(heardNothingHUDSeconds);
        m_reloader.runDeferredReloadIfNeeded();
        return;
    }
    m_log.log(QStringLiteral("Dictation completed. Inserted text length=%1, insertionStatus=%2")
                  .arg(Graphemes::count(*text))
                  .arg(rawValue(insertion)));
    hud.setTranscriptPreview(*text);
    hud.setPhase(RecordingHUDState::Phase::inserted(DictationStats::wordCount(*text)));
    hideHUDAfterDelay(insertedHUDSeconds);
    play(EventSound::completed, completedVolume);
    m_reloader.runDeferredReloadIfNeeded();
}

void DictationFlow::failed(const QString& message)
{
    finish();
    m_state.setLastError(message);
    //: Status on dictation error
    m_state.setStatusMessage(tr("Something went wrong"));
    m_log.log(QStringLiteral("Dictation failed: ") + LogRedaction::redactResponseBody(message));
    RecordingHUDState& hud = *m_state.hudState();
    hud.setTranscriptPreview(QString());
    hud.setPhase(RecordingHUDState::Phase::error(message));
    hideHUDAfterDelay(errorHUDSeconds);
    play(EventSound::failed, failedVolume);
    m_reloader.runDeferredReloadIfNeeded();
}

void DictationFlow::cancelled()
{
    finish();
    m_state.hudState()->setPhase(RecordingHUDState::Phase::cancelled());
    hideHUDAfterDelay(cancelledHUDSeconds);
    m_reloader.runDeferredReloadIfNeeded();
}

void DictationFlow::finish()
{
    m_state.setStarting(false);
    m_state.setRecording(false);
    m_state.setTranscribing(false);
    m_state.setActiveModeOverride(std::nullopt);
    m_state.setActiveAppRuleMode(std::nullopt);
    m_state.setStatusMessage(m_hotkeys.readyStatusMessage());
}

void DictationFlow::showHUD()
{
    if (m_state.settings().showHUD) {
        m_services.hudController->show();
    }
}

// Hides the panel unless a newer phase (even an equal one of a newer dictation) has been set meanwhile.
void DictationFlow::hideHUDAfterDelay(double seconds)
{
    RecordingHUDState* hud = m_state.hudState();
    const RecordingHUDState::PhaseToken token = hud->phaseToken();
    QTimer::singleShot(qRound(seconds * 1000), this, [this, hud, token] {
        if (hud->phaseToken() == token) {
            m_services.hudController->hide();
        }
    });
}

void DictationFlow::play(EventSound sound, double volume)
{
    if (m_state.settings().playSounds) {
        m_services.desktop.sounds->play(sound, volume);
    }
}
