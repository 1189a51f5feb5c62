#include "Flow/DictationFlow.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/DiagnosticsLog.h"
#include "Core/DictationKeyCodes.h"
#include "Core/EngineConfigurator.h"
#include "Core/HistoryOperations.h"
#include "Core/HotkeyInstaller.h"
#include "Core/LogRedaction.h"
#include "Core/ModeReadiness.h"
#include "Flow/DictationPipeline.h"
#include "Flow/PasteQueue.h"
#include "Flow/RecordingsKeptAtQuit.h"
#include "LinuxWording.h"
#include "Settings/DictationKeyUse.h"

#include "Dictation/DictationSession.h"
#include "DictationHistory/DictationStats.h"
#include "Foundation/Detached.h"
#include "Foundation/FileError.h"
#include "Foundation/Graphemes.h"
#include "Foundation/OffThread.h"

#include <algorithm>

namespace {
using Result = DictationSessionCommandResult;

constexpr double startedVolume = 0.25;
constexpr double failedVolume = 0.25;
constexpr double completedVolume = 0.3;

QString dictationFlowBoolText(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}
} // namespace

DictationFlow::DictationFlow(AppState& state, AppServices& services, DiagnosticsLog& log,
                             ConfigurationReloader& reloader, HotkeyInstaller& hotkeys,
                             HistoryOperations& history, const ModeReadiness& readiness,
                             DictationPipeline& pipeline, EngineConfigurator& engine, PasteQueue& queue,
                             QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
    , m_reloader(reloader)
    , m_hotkeys(hotkeys)
    , m_history(history)
    , m_readiness(readiness)
    , m_pipeline(pipeline)
    , m_engine(engine)
    , m_queue(queue)
    , m_keys(state, log, readiness, hotkeys)
    , m_hud(state, *services.hudController)
{
    connect(&reloader, &ConfigurationReloader::configured, this, &DictationFlow::showKeptAtQuit);
}

DictationFlow::~DictationFlow() = default;

void DictationFlow::beginDictationInteraction()
{
    m_queue.setKeyHeld(true);
    startDictation(Start::heldKey);
}

void DictationFlow::endDictationInteraction()
{
    m_queue.setKeyHeld(false);
    stopDictation();
}

void DictationFlow::startDictation(Start how)
{
    const std::shared_ptr<DictationSession> session = m_state.dictationSession();
    if (!session) {
        m_log.log(
            QStringLiteral("Begin dictation requested, but session is missing. Reloading configuration."));
        m_reloader.reloadConfiguration();
        if (const std::optional<QString> problem = m_state.engineSetupProblem()) {
            engineNotSetUp(*problem);
        }
        return;
    }
    if (m_current) {
        m_log.log(QStringLiteral("Dictation command ignored"));
        return;
    }
    if (m_services.desktop.loginSession->isLocked()) {
        m_log.log(QStringLiteral("Dictation key ignored — the screen is locked"));
        return;
    }
    if (m_queue.isFull()) {
        refuseWhileForging();
        return;
    }
    // Linux asks no permission for the microphone: what counts is that the sound server offers one. That was
    // read at the last settings reload, so a press normally asks nothing. When that read found none (or the
    // server did not answer), the server is asked again, off the main thread and while the recording starts:
    // a microphone plugged in since records from the press on, and the key is never held up by the server.
    std::optional<QCoro::Task<QString>> microphoneCheck;
    if (m_state.microphonePermissionStatus() == QLatin1String("authorized")) {
        m_log.log(QStringLiteral("Microphone permission check: authorized"));
    } else {
        microphoneCheck = m_reloader.readMicrophoneOffThread();
    }
    auto context = std::make_shared<DictationContext>();
    context->serial = ++m_presses;
    captureTarget(*context);
    // A digit of a dictation still being forged is that dictation's, not this one's.
    m_state.setActiveModeOverride(std::nullopt);
    context->session = m_pipeline.sessionFor(session, context);
    // Looked up while the microphone starts and records: the recording never waits for the keyring.
    context->engine = m_engine.engineForDictation();
    m_current = context;
    publishActivity();
    showKeyHints(how);
    //: Status message
    m_state.setStatusMessage(tr("Starting the microphone …"));
    m_log.log(QStringLiteral("Begin dictation interaction"));
    // The HUD answers the key at once, and the microphone starts behind it. A press that first has to find a
    // microphone shows it only once one is found, so that a press without one shows nothing.
    if (!microphoneCheck) {
        m_hud.showRecording(*context);
    }
    startDetached(start(this, context, std::move(microphoneCheck)), QStringLiteral("dictation start"));
}

// A server too busy to answer in time ("unknown") does not refuse the dictation: the recording's own start
// then tells whether there is a microphone, and a busy machine keeps what the user says.
bool DictationFlow::microphoneUsable(const QString& status)
{
    return status == QLatin1String("authorized") || status == QLatin1String("unknown");
}

// The check of a press found no microphone. The recording it started meanwhile is dropped unheard (the
// source it got is an output's monitor, or it failed), and the press ends as a refused one does: the status
// and the last error say what is missing, with no HUD and no sound.
void DictationFlow::refuseWithoutMicrophone(const Result& started,
                                            const std::shared_ptr<DictationContext>& context)
{
    if (context == m_current) {
        m_current.reset();
        context->token.cancel();
        context->recording = false;
        if (started.kind() == Result::Kind::startedRecording) {
            startDetached(
                [](std::shared_ptr<DictationContext> dropped) -> QCoro::Task<void> {
                    co_await dropped->session->cancelRecording();
                }(context),
                QStringLiteral("recording without a microphone"));
        }
    } else if (const qsizetype index = m_forging.indexOf(context); index >= 0) {
        // Released before the check answered: what its forging makes is never pasted.
        m_forging.removeAt(index);
        context->token.cancel();
        m_queue.settle(context->serial);
        m_state.setDictationGeneration(m_state.dictationGeneration() + 1);
        if (!hasNewerThan(*context)) {
            m_hud.hide();
        }
    } else {
        // Cancelled meanwhile, which said so already.
        return;
    }
    // A newer dictation keeps the status line; the error is the user's to see either way.
    const bool newer = hasNewerThan(*context);
    if (newer) {
        publishActivity();
    } else {
        finish();
        m_state.setStatusMessage(LinuxWording::noMicrophoneStatus());
    }
    m_state.setLastError(LinuxWording::noMicrophoneError());
    m_log.log(QStringLiteral("Microphone permission denied"));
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
                                       std::shared_ptr<DictationContext> context,
                                       std::optional<QCoro::Task<QString>> microphoneCheck)
{
    const Result result = co_await context->session->beginInteraction();
    if (microphoneCheck) {
        // The HUD and the start sound wait for the answer, so that a press without a microphone shows
        // neither; the recording does not.
        const QString status = co_await std::move(*microphoneCheck);
        if (!self) {
            co_return;
        }
        self->m_log.log(QStringLiteral("Microphone permission check: ") + status);
        if (!microphoneUsable(status)) {
            self->refuseWithoutMicrophone(result, context);
            co_return;
        }
    }
    if (self) {
        self->applyStart(result, context);
    }
}

void DictationFlow::stopDictation()
{
    if (!m_state.dictationSession()) {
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
    context->recording = false;
    m_forging.append(context);
    m_queue.join(context->serial);
    //: Status while transcribing/cleaning
    m_state.setStatusMessage(tr("Lumo is forging the text …"));
    publishActivity();
    m_hud.showForging();

    const qint64 generation = m_state.dictationGeneration() + 1;
    m_state.setDictationGeneration(generation);
    context->generation = generation;
    startDetached(forge(this, context), QStringLiteral("dictation forging"));
}

QCoro::Task<void> DictationFlow::forge(QPointer<DictationFlow> self,
                                       std::shared_ptr<DictationContext> context)
{
    const Result result = co_await context->session->endInteraction();
    if (self) {
        self->applyForge(result, context);
        // Pasted, held back, failed or cancelled: the dictation spoken next may paste now.
        self->m_queue.settle(context->serial);
    }
}

void DictationFlow::cancelDictation()
{
    if (!m_state.dictationSession()) {
        return;
    }
    m_log.log(QStringLiteral("Cancelling dictation"));
    if (m_current) {
        cancelRecording();
        return;
    }
    if (m_forging.isEmpty()) {
        m_log.log(QStringLiteral("Dictation command ignored"));
        return;
    }
    // The newest one: the one the HUD shows.
    cancelForging(m_forging.takeLast());
    cancelled();
}

void DictationFlow::cancelRecording()
{
    const std::shared_ptr<DictationContext> context = std::exchange(m_current, nullptr);
    context->token.cancel();
    context->recording = false;
    m_state.setDictationGeneration(m_state.dictationGeneration() + 1);
    publishActivity();
    startDetached(stopRecording(this, context), QStringLiteral("dictation cancel"));
}

void DictationFlow::cancelForging(const std::shared_ptr<DictationContext>& context)
{
    context->token.cancel();
    m_queue.settle(context->serial);
    m_state.setDictationGeneration(m_state.dictationGeneration() + 1);
    m_log.log(QStringLiteral("Dictation cancelled during forging"));
}

QCoro::Task<void> DictationFlow::stopRecording(QPointer<DictationFlow> self,
                                               std::shared_ptr<DictationContext> context)
{
    const Result result = co_await context->session->cancelRecording();
    if (!self) {
        co_return;
    }
    self->m_log.log(result.kind() == Result::Kind::cancelled ? QStringLiteral("Dictation cancelled")
                                                             : QStringLiteral("Dictation command ignored"));
    // A newer dictation may have started meanwhile; the cancelled one has no say over its state.
    if (!self->hasNewerThan(*context)) {
        self->cancelled();
    }
}

void DictationFlow::toggleDictationFromMenu()
{
    m_log.log(QStringLiteral("Dictation toggle requested. isRecording=%1, isTranscribing=%2")
                  .arg(dictationFlowBoolText(m_state.isRecording()),
                       dictationFlowBoolText(m_state.isTranscribing())));
    if (m_current) {
        stopDictation();
    } else {
        startDictation(Start::toggle);
    }
}

void DictationFlow::endRecordingForQuit()
{
    if (!m_current) {
        return;
    }
    m_log.log(QStringLiteral("Lumo quits while recording; the recording is kept"));
    m_current->endedByQuit = true;
    endDictationInteraction();
}

QCoro::Task<void> DictationFlow::tellRecordingsKeptAtQuit()
{
    return tellKeptAtQuit(this);
}

QCoro::Task<void> DictationFlow::tellKeptAtQuit(QPointer<DictationFlow> self)
{
    QStringList kept;
    auto work = [] { return RecordingsKeptAtQuit::take(); };
    try {
        kept = co_await runOffThread(std::move(work));
    } catch (const FileError& error) {
        if (self) {
            self->m_log.log(QStringLiteral("Could not read which recordings were kept at the last quit: ") +
                            error.description());
        }
        co_return;
    }
    if (!self || kept.isEmpty()) {
        co_return;
    }
    self->m_log.log(QStringLiteral("Recordings kept as Lumo quit last time: ") +
                    kept.join(QStringLiteral(", ")));
    self->m_keptAtQuit = KeptAtQuit{RecordingsKeptAtQuit::message(kept.size()), kept.constLast()};
    self->showKeptAtQuit();
}

void DictationFlow::showKeptAtQuit()
{
    if (m_keptAtQuit) {
        m_state.setLastError(m_keptAtQuit->message, m_keptAtQuit->newest);
    }
}

void DictationFlow::handleKeyWhileDictating(quint16 keyCode)
{
    if (keyCode == DictationKeyCodes::escape) {
        if (m_current || !m_forging.isEmpty()) {
            cancelDictation();
        }
        return;
    }
    const std::optional<int> digit = DictationKeyCodes::digit(keyCode);
    if (digit && m_current && m_current->recording) {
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
        failed(result.message(), true);
        return;
    case Result::Kind::ignored:
    case Result::Kind::cancelled:
    case Result::Kind::completed:
        m_log.log(QStringLiteral("Dictation command ignored"));
        m_current.reset();
        if (context->hudShown) {
            m_hud.hide();
        }
        finish();
        return;
    }
}

void DictationFlow::applyForge(const Result& result, const std::shared_ptr<DictationContext>& context)
{
    const qsizetype index = m_forging.indexOf(context);
    if (index < 0) {
        // Cancelled while forged: nothing of it is applied.
        m_log.log(QStringLiteral("Forge result dropped — generation %1 superseded by %2")
                      .arg(context->generation)
                      .arg(m_state.dictationGeneration()));
        return;
    }
    m_forging.removeAt(index);
    const bool newest = !hasNewerThan(*context);
    switch (result.kind()) {
    case Result::Kind::completed:
        completed(result.insertedText(), *context, newest);
        return;
    case Result::Kind::failed:
        failed(result.message(), newest, context->keptRecording);
        return;
    case Result::Kind::startedRecording:
    case Result::Kind::ignored:
    case Result::Kind::cancelled:
        m_log.log(QStringLiteral("Dictation command ignored"));
        if (newest) {
            m_hud.hide();
            finish();
        } else {
            publishActivity();
        }
        return;
    }
}

void DictationFlow::recordingStarted(DictationContext& context)
{
    context.recording = true;
    publishActivity();
    m_keptAtQuit.reset();
    m_state.setLastError(std::nullopt);
    //: Status while recording
    m_state.setStatusMessage(tr("Lumo is listening …"));
    m_log.log(QStringLiteral("Recording started"));
    if (!context.hudShown) {
        m_hud.showRecording(context);
    }
    play(EventSound::recordingStarted, startedVolume);
    // Saved now rather than when the text arrives, so that the paste itself is quick; not at the press,
    // where asking the clipboard's owner for every format would hold the HUD back.
    m_services.desktop.paster->saveClipboard();
}

// The HUD names the keys that end and cancel this dictation, as they work on this desktop now.
void DictationFlow::showKeyHints(Start how)
{
    const DesktopWording& wording = m_services.desktop.wording;
    const KeyboardAccess access = m_services.desktop.keyboardAccess();
    const LumoShortcutChoice shortcut = m_state.settings().shortcut;
    m_state.hudState()->setKeyHints(
        wording.recordingHint(access, how == Start::heldKey, DictationKeyUse::key(shortcut, access)),
        wording.forgingHint(access, shortcutGlyph(otherSide(shortcut))));
}

void DictationFlow::completed(const std::optional<QString>& text, const DictationContext& context,
                              bool newest)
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
    if (!text) {
        m_log.log(QStringLiteral("Dictation completed with empty transcript"));
    } else {
        m_log.log(QStringLiteral("Dictation completed. Inserted text length=%1, insertionStatus=%2")
                      .arg(Graphemes::count(*text))
                      .arg(rawValue(insertion)));
    }
    if (newest) {
        finish();
    } else {
        publishActivity();
    }
    if (!text) {
        if (newest) {
            //: Status for empty transcript
            m_state.setStatusMessage(tr("Lumo heard nothing"));
        }
        m_hud.showOutcome(RecordingHUDState::Phase::heardNothing(), heardNothingHUDSeconds);
        return;
    }
    if (context.notPasted) {
        // Said where the user looks, with the text and its Copy; no cue that it landed.
        m_hud.showOutcome(RecordingHUDState::Phase::notPasted(), notPastedHUDSeconds, *text);
        return;
    }
    //: HUD title when the desktop lets no program send the paste keys: the text waits on the clipboard
    const QString pasteYourself = context.leftOnClipboard ? tr("Copied — press Ctrl+V to paste") : QString();
    m_hud.showOutcome(RecordingHUDState::Phase::inserted(DictationStats::wordCount(*text), pasteYourself),
                      insertedHUDSeconds, *text);
    // The cue would go into the newer dictation's recording.
    if (!m_current) {
        play(EventSound::completed, completedVolume);
    }
}

void DictationFlow::failed(const QString& message, bool newest, const std::optional<QString>& keptRecording)
{
    m_state.setLastError(message, keptRecording);
    m_log.log(QStringLiteral("Dictation failed: ") + LogRedaction::redactResponseBody(message));
    // Heard even over a newer recording: what was said in this one is not pasted.
    play(EventSound::failed, failedVolume);
    if (newest) {
        finish();
        //: Status on dictation error
        m_state.setStatusMessage(tr("Something went wrong"));
    } else {
        publishActivity();
    }
    m_hud.showOutcome(RecordingHUDState::Phase::error(message), errorHUDSeconds, QString());
}

// Each dictation in flight holds its recording, an engine request and a place in the paste queue: a press
// while several earlier ones are still being forged records nothing, and the HUD says why at once, so the
// user does not speak into a microphone that is not listening.
void DictationFlow::refuseWhileForging()
{
    m_log.log(
        QStringLiteral("Dictation key ignored — %1 dictations are still being forged").arg(m_queue.size()));
    //: HUD message when a press is refused because earlier dictations (%1, always several) are still being
    //: turned into text
    const QString message = tr("Lumo is still forging %1 dictations. Wait for one to land, then press again.")
                                .arg(m_queue.size());
    m_hud.showOutcome(RecordingHUDState::Phase::error(message), errorHUDSeconds, QString());
    play(EventSound::failed, failedVolume);
}

// The key was pressed while the engine cannot work: nothing is recorded, and the HUD says what is missing
// with the way to the settings page that mends it.
void DictationFlow::engineNotSetUp(const QString& problem)
{
    m_log.log(QStringLiteral("Nothing recorded: ") + problem);
    m_hud.showOutcome(
        RecordingHUDState::Phase::error(problem, setupSection(m_state.settings().speechBackend)),
        setupProblemHUDSeconds, QString());
    play(EventSound::failed, failedVolume);
}

void DictationFlow::cancelled()
{
    finish();
    m_hud.showOutcome(RecordingHUDState::Phase::cancelled(), cancelledHUDSeconds);
}

bool DictationFlow::hasNewerThan(const DictationContext& context) const
{
    if (m_current && m_current->serial > context.serial) {
        return true;
    }
    return std::any_of(
        m_forging.cbegin(), m_forging.cend(),
        [&](const std::shared_ptr<DictationContext>& forging) { return forging->serial > context.serial; });
}

void DictationFlow::publishActivity()
{
    m_queue.setRecording(m_current != nullptr);
    const bool recording = m_current && m_current->recording;
    m_state.setRecording(recording);
    m_state.setStarting(m_current && !recording);
    m_state.setTranscribing(!m_forging.isEmpty());
}

void DictationFlow::finish()
{
    publishActivity();
    m_state.setActiveModeOverride(std::nullopt);
    m_state.setActiveAppRuleMode(std::nullopt);
    //: Status while transcribing/cleaning
    m_state.setStatusMessage(m_forging.isEmpty() ? m_hotkeys.readyStatusMessage()
                                                 : tr("Lumo is forging the text …"));
}

void DictationFlow::play(EventSound sound, double volume)
{
    if (m_state.settings().playSounds) {
        m_services.desktop.sounds->play(sound, volume);
    }
}
