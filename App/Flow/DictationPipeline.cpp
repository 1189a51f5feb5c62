#include "Flow/DictationPipeline.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/AppStateTimeout.h"
#include "Core/DiagnosticsLog.h"
#include "Core/LogRedaction.h"
#include "Core/ModeProcessorFactory.h"
#include "DisplayTexts.h"
#include "Flow/AudioInstrumentation.h"
#include "Flow/DictationTranscriptionFailure.h"
#include "Flow/PasteQueue.h"
#include "Flow/RecordingsKeptAtQuit.h"
#include "Flow/RecoverableAudioCapture.h"

#include "Dictation/MicrophoneDictationAudioRecorder.h"
#include "Foundation/FileError.h"
#include "Foundation/OffThread.h"
#include "Foundation/PlainText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
constexpr double localTranscriptionSeconds = 180;
constexpr double streamingTranscriptionSeconds = 30;
constexpr double uploadTranscriptionSeconds = 120;
constexpr double commandLineModelSeconds = 60;
constexpr double localEngineModelSeconds = 15;
constexpr double cloudEngineModelSeconds = 20;

// The error's description is a sentence of its own and mostly ends in a full stop already: one is enough.
QString failureLine(const QString& description, const std::optional<QString>& path)
{
    static const QRegularExpression closed(QStringLiteral("[.!?…]$"));
    const QString sentence = description.contains(closed) ? description : description + QLatin1Char('.');
    return QStringLiteral("Transcription failed: ") + sentence +
           (path ? QStringLiteral(" Captured audio kept at ") + *path
                 : QStringLiteral(" No audio could be recovered."));
}

// Lumo quit while the dictation recorded, or before its engine answered: `stop` fires for the user's cancel
// too, but a cancelled dictation never gets this far.
bool endedByQuitting(const DictationContext& context, const CancellationToken& stop)
{
    return context.endedByQuit || stop.isCancelled();
}

// Lumo is going before anyone could read of the recording: the next start tells of it.
QCoro::Task<void> noteKeptAtQuit(QString recording, DiagnosticSink log)
{
    auto work = [recording] { RecordingsKeptAtQuit::note(recording); };
    try {
        co_await runOffThread(std::move(work));
    } catch (const FileError& error) {
        log(QStringLiteral("Could not note the recording for the next start: ") + error.description());
    }
}

// Why the engine gave no text: the quit that ended the recording or stopped the request, else the error.
QString failureDescription(const DictationContext& context, const CancellationToken& stop,
                           const std::exception_ptr& failure)
{
    if (context.endedByQuit) {
        return QStringLiteral("Lumo quit while recording.");
    }
    if (stop.isCancelled()) {
        return QStringLiteral("Lumo quit before the engine answered.");
    }
    return LogRedaction::redactResponseBody(describeError(failure));
}
} // namespace

// What a session keeps from the moment it was built; a later settings change reaches only a new session.
struct DictationPipeline::Config {
    SharedSpeechToTextBackend backend;
    std::optional<QString> languageCode;
    double transcriptionTimeout = uploadTranscriptionSeconds;
    double languageModelTimeout = cloudEngineModelSeconds;
    QStringList vocabulary;
    MicrophoneProfile microphoneProfile = MicrophoneProfile::nearField;
    TranscriptionLatency transcriptionLatency = TranscriptionLatency::auto_;
    bool pasteAutomatically = true;

    // The same engine object and the same settings.
    friend bool operator==(const Config&, const Config&) = default;
};

DictationPipeline::DictationPipeline(AppState& state, AppServices& services, DiagnosticsLog& log,
                                     PasteQueue& queue, RecorderFactory makeRecorder, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
    , m_queue(queue)
    , m_makeRecorder(std::move(makeRecorder))
{
}

std::unique_ptr<DictationAudioRecorder> DictationPipeline::microphone(std::function<void(double)> onLevel,
                                                                      DiagnosticSink onDiagnostic)
{
    return std::make_unique<MicrophoneDictationAudioRecorder>(std::move(onLevel), std::move(onDiagnostic));
}

double DictationPipeline::transcriptionTimeout(const SpeechToTextBackendCapabilities& capabilities)
{
    if (capabilities.runsLocally) {
        return localTranscriptionSeconds;
    }
    return capabilities.supportsStreamingTranscription ? streamingTranscriptionSeconds
                                                       : uploadTranscriptionSeconds;
}

// A command-line model anywhere in the settings may serve this session's dictations, and those tools take
// their time to start.
double DictationPipeline::languageModelTimeout(const LumoAppSettings& settings, bool engineRunsLocally)
{
    const bool commandLine =
        (settings.defaultLLM && settings.defaultLLM->provider.isCLI()) ||
        std::any_of(settings.modes.cbegin(), settings.modes.cend(),
                    [](const DictationMode& mode) { return mode.llm && mode.llm->provider.isCLI(); });
    if (commandLine) {
        return commandLineModelSeconds;
    }
    return engineRunsLocally ? localEngineModelSeconds : cloudEngineModelSeconds;
}

std::optional<QString> DictationPipeline::languageCode(LumoLanguageChoice language)
{
    switch (language) {
    case LumoLanguageChoice::automatic:
        return std::nullopt;
    case LumoLanguageChoice::danish:
        return QStringLiteral("da");
    case LumoLanguageChoice::english:
        return QStringLiteral("en");
    }
    return std::nullopt;
}

std::shared_ptr<DictationSession> DictationPipeline::makeDictationSession(SharedSpeechToTextBackend backend)
{
    const LumoAppSettings& settings = m_state.settings();
    const SpeechToTextBackendCapabilities capabilities = backend->capabilities();
    auto config = std::make_shared<Config>();
    config->backend = backend;
    config->languageCode = languageCode(settings.language);
    config->transcriptionTimeout = transcriptionTimeout(capabilities);
    config->languageModelTimeout = languageModelTimeout(settings, capabilities.runsLocally);
    config->vocabulary = settings.vocabulary;
    config->microphoneProfile = settings.microphoneProfile;
    config->transcriptionLatency = settings.realtimeLatency;
    config->pasteAutomatically = settings.pasteAutomatically;
    if (std::shared_ptr<DictationSession> session = m_session.lock(); session && *config == *m_config) {
        return session;
    }

    auto slot = std::make_shared<Slot>();
    std::shared_ptr<DictationSession> session = build(config, slot);
    m_session = session;
    m_config = config;
    m_slot = slot;
    return session;
}

std::shared_ptr<DictationSession>
DictationPipeline::sessionFor(const std::shared_ptr<DictationSession>& configured,
                              const std::shared_ptr<DictationContext>& context)
{
    if (!configured || configured != m_session.lock()) {
        return configured;
    }
    if (m_slot->context.expired()) {
        m_slot->context = context;
        return configured;
    }
    auto slot = std::make_shared<Slot>();
    slot->context = context;
    return build(m_config, slot);
}

std::shared_ptr<DictationSession> DictationPipeline::build(std::shared_ptr<const Config> config,
                                                           std::shared_ptr<Slot> slot)
{
    // Levels arrive on the sound server's thread; the HUD state belongs to the main thread and outlives every
    // session (both belong to the application state, which drops its session first).
    RecordingHUDState* hud = m_state.hudState();
    auto onLevel = [hud](double level) {
        QMetaObject::invokeMethod(
            hud, [hud, level] { hud->pushLevel(level); }, Qt::QueuedConnection);
    };
    std::unique_ptr<DictationAudioRecorder> recorder = m_makeRecorder(std::move(onLevel), m_log.sink());

    const QPointer<DictationPipeline> self(this);
    return std::make_shared<DictationSession>(
        DictationInteractionMode::pushToTalk, std::move(recorder), config->languageCode,
        DictationSessionState::idle(),
        [self, config, slot](SpeechToTextRequest request) {
            return transcribe(self, config, slot, std::move(request));
        },
        [self, config, slot](QString text) { return paste(self, config, slot, std::move(text)); });
}

void DictationPipeline::stopTranscriptions()
{
    m_quitting.cancel();
}

// Whoever calls a step works on the dictation, so it is still there; a session built without one (a test of
// the session alone) works for a dictation of its own.
std::shared_ptr<DictationContext> DictationPipeline::dictationOf(const Slot& slot)
{
    std::shared_ptr<DictationContext> context = slot.context.lock();
    return context ? context : std::make_shared<DictationContext>();
}

QCoro::Task<TranscriptionResult> DictationPipeline::transcribe(QPointer<DictationPipeline> self,
                                                               std::shared_ptr<const Config> config,
                                                               std::shared_ptr<Slot> slot,
                                                               SpeechToTextRequest request)
{
    const std::shared_ptr<DictationContext> context = dictationOf(*slot);
    const DiagnosticSink log = self ? self->m_log.sink() : DiagnosticSink();

    RecoverableAudioCapture capture(request.audio, log);
    const SpeechToTextRequest engineRequest{AudioInstrumentation::instrument(capture.audio(), log),
                                            request.languageCode, config->vocabulary,
                                            config->microphoneProfile, config->transcriptionLatency};
    // The requests stop when the user throws the dictation away and when Lumo quits; only the first loses
    // the dictation.
    const CancellationToken stop = context->token.child();
    CancellationSubscription quitting;
    if (self) {
        quitting = self->m_quitting.onCancel(self, [stop] { stop.cancel(); });
    }
    std::optional<TranscriptionResult> result;
    std::exception_ptr failure;
    if (context->endedByQuit) {
        // No engine is asked: the recording goes straight to the recovery folder.
        failure = std::make_exception_ptr(CancellationError());
    } else {
        try {
            // The engine with the key found as the dictation began, looked up while it recorded.
            SharedSpeechToTextBackend backend = config->backend;
            if (context->engine) {
                backend = co_await context->engine->wait(stop);
            }
            auto engineCall = [backend, engineRequest](CancellationToken token) {
                return backend->transcribe(engineRequest, token);
            };
            result = co_await withTimeout<TranscriptionResult>(config->transcriptionTimeout,
                                                               std::move(engineCall), stop);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (failure && context->token.isCancelled()) {
        // The user threw this dictation away: nothing to keep.
        capture.discard();
        std::rethrow_exception(failure);
    }
    if (failure) {
        const std::optional<QString> path = co_await capture.finalizeForRecovery();
        const QString description = failureDescription(*context, stop, failure);
        log(failureLine(description, path));
        if (path && endedByQuitting(*context, stop)) {
            co_await noteKeptAtQuit(*path, log);
        }
        context->keptRecording = path;
        throw DictationTranscriptionFailure(failure, path);
    }
    capture.discard();
    // What a provider or a model sends is text: no control character of it is ever stored or pasted.
    result->text = PlainText::withoutControlCharacters(result->text);
    if (!self) {
        co_return *result;
    }

    // Read once, when the transcript is ready: a digit pressed while recording counts, and the history
    // names the mode the text went through even if another one is picked while the model works.
    const DictationMode mode = context->mode(self->m_state.settings());
    DictationModeOutcome outcome = co_await runMode(self, config, context, mode, *result, stop);
    outcome.text = PlainText::withoutControlCharacters(outcome.text);
    if (outcome.llmErrorDescription) {
        log(QStringLiteral("LLM step fell back to raw transcript: ") +
            LogRedaction::redactResponseBody(*outcome.llmErrorDescription));
    }
    if (self) {
        context->history = PendingDictationHistoryEntry{*result, outcome, DisplayTexts::displayTitle(mode),
                                                        context->targetName(), request.languageCode};
    }
    TranscriptionResult final = *result;
    final.text = outcome.text;
    co_return final;
}

// Through `mode`, with a model chosen from the keys and settings of this moment.
QCoro::Task<DictationModeOutcome> DictationPipeline::runMode(QPointer<DictationPipeline> self,
                                                             std::shared_ptr<const Config> config,
                                                             std::shared_ptr<DictationContext> context,
                                                             DictationMode mode, TranscriptionResult result,
                                                             CancellationToken stop)
{
    const LumoAppSettings settings = self->m_state.settings();
    const DictationModeProcessor processor =
        ModeProcessorFactory::makeModeProcessor(settings, self->m_services.credentialStore);
    const DiagnosticSink log = self->m_log.sink();
    auto modeCall = [processor, text = result.text, mode](CancellationToken token) {
        return processor.process(text, mode, token);
    };
    try {
        const DictationModeOutcome outcome = co_await withTimeout<DictationModeOutcome>(
            config->languageModelTimeout, std::move(modeCall), stop);
        co_return outcome;
    } catch (...) {
        if (context->token.isCancelled()) {
            throw;
        }
    }
    if (stop.isCancelled()) {
        // Quitting: the transcript is pasted and saved as it came from the engine.
        log(QStringLiteral("LLM step stopped as Lumo quits; inserting raw transcript"));
        co_return DictationModeOutcome{result.text, false, QStringLiteral("Lumo quit")};
    }
    log(QStringLiteral("LLM step timed out; inserting raw transcript"));
    co_return DictationModeOutcome{result.text, false, QStringLiteral("LLM timed out")};
}

QCoro::Task<void> DictationPipeline::paste(QPointer<DictationPipeline> self,
                                           std::shared_ptr<const Config> config, std::shared_ptr<Slot> slot,
                                           QString text)
{
    const std::shared_ptr<DictationContext> context = dictationOf(*slot);
    const auto report = [&context](DictationInsertionStatus status) { context->insertion = status; };
    if (!config->pasteAutomatically || !self) {
        report(DictationInsertionStatus::notInserted);
        co_return;
    }
    // The wait for its turn ends with the dictation's cancel, and when Lumo quits: the text is pasted then
    // as it is.
    const CancellationToken stop = context->token.child();
    const CancellationSubscription quitting = self->m_quitting.onCancel(self, [stop] { stop.cancel(); });
    co_await self->m_queue.awaitTurn(context->serial, stop);
    if (!self) {
        report(DictationInsertionStatus::notInserted);
        co_return;
    }
    if (context->token.isCancelled()) {
        self->m_log.log(QStringLiteral("Paste dropped — dictation was cancelled during forging"));
        report(DictationInsertionStatus::notInserted);
        co_return;
    }
    if (const std::optional<QString> reason = self->heldBackReason(*context)) {
        self->m_log.log(QStringLiteral("Paste held back — ") + *reason +
                        QStringLiteral("; the text is in the history"));
        report(DictationInsertionStatus::notInserted);
        context->notPasted = true;
        co_return;
    }
    // The paste waits until the application has fetched the text (or clearly never will); `paster` lives
    // as long as the application's services, which outlive every session.
    TextPaster* paster = self->m_services.desktop.paster.get();
    const PasteOutcome outcome = co_await paster->pasteAtCursor(text);
    const DiagnosticSink log = self ? self->m_log.sink() : DiagnosticSink();
    switch (outcome) {
    case PasteOutcome::taken:
        log(QStringLiteral("Inserted transcript using cursor paste"));
        report(DictationInsertionStatus::inserted);
        co_return;
    case PasteOutcome::notTaken:
        log(QStringLiteral("Paste not taken — the application did not fetch the text; it is in the history"));
        report(DictationInsertionStatus::notInserted);
        context->notPasted = true;
        co_return;
    case PasteOutcome::noChord:
        log(QStringLiteral("Paste failed — no paste key could be sent; the text is in the history"));
        report(DictationInsertionStatus::failed);
        context->notPasted = true;
        co_return;
    case PasteOutcome::copiedOnly:
        log(QStringLiteral(
            "Paste left to the user — no paste key can be sent here; the text is on the clipboard"));
        report(DictationInsertionStatus::notInserted);
        context->leftOnClipboard = true;
        co_return;
    }
}

// Whatever holds the keyboard at a locked screen is the lock screen, and an application other than the one
// the dictation began in is not where the user meant the text to go (a newer dictation may be recording
// there).
std::optional<QString> DictationPipeline::heldBackReason(const DictationContext& context) const
{
    if (m_services.desktop.loginSession->isLocked()) {
        return QStringLiteral("the screen is locked");
    }
    if (!context.target) {
        return std::nullopt;
    }
    const std::optional<DesktopApplication> front = m_services.desktop.applications->frontmost();
    if (front && front->bundleID != context.target->bundleID) {
        return QStringLiteral("%1 is no longer in front").arg(context.target->name);
    }
    return std::nullopt;
}
