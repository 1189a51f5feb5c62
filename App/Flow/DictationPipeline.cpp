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
#include "Flow/RecoverableAudioCapture.h"

#include "Dictation/MicrophoneDictationAudioRecorder.h"
#include "Foundation/PlainText.h"

#include <algorithm>

namespace {
constexpr double localTranscriptionSeconds = 180;
constexpr double streamingTranscriptionSeconds = 30;
constexpr double uploadTranscriptionSeconds = 120;
constexpr double commandLineModelSeconds = 60;
constexpr double localEngineModelSeconds = 15;
constexpr double cloudEngineModelSeconds = 20;

QString recoveryNote(const std::optional<QString>& path)
{
    return path ? QStringLiteral(". Captured audio kept at ") + *path
                : QStringLiteral(". No audio could be recovered.");
}
} // namespace

// What a session keeps from the moment it was built; a later settings change reaches only a new session.
struct DictationPipeline::Config {
    SharedSpeechToTextBackend backend;
    double transcriptionTimeout = uploadTranscriptionSeconds;
    double languageModelTimeout = cloudEngineModelSeconds;
    QStringList vocabulary;
    MicrophoneProfile microphoneProfile = MicrophoneProfile::nearField;
    TranscriptionLatency transcriptionLatency = TranscriptionLatency::auto_;
    bool pasteAutomatically = true;
};

DictationPipeline::DictationPipeline(AppState& state, AppServices& services, DiagnosticsLog& log,
                                     RecorderFactory makeRecorder, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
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
    config->transcriptionTimeout = transcriptionTimeout(capabilities);
    config->languageModelTimeout = languageModelTimeout(settings, capabilities.runsLocally);
    config->vocabulary = settings.vocabulary;
    config->microphoneProfile = settings.microphoneProfile;
    config->transcriptionLatency = settings.realtimeLatency;
    config->pasteAutomatically = settings.pasteAutomatically;

    // Levels arrive on the sound server's thread; the HUD state belongs to the main thread and outlives every
    // session (both belong to the application state, which drops its session first).
    RecordingHUDState* hud = m_state.hudState();
    auto onLevel = [hud](double level) {
        QMetaObject::invokeMethod(
            hud, [hud, level] { hud->pushLevel(level); }, Qt::QueuedConnection);
    };
    std::unique_ptr<DictationAudioRecorder> recorder = m_makeRecorder(std::move(onLevel), m_log.sink());

    auto slot = std::make_shared<Slot>();
    const QPointer<DictationPipeline> self(this);
    auto session = std::make_shared<DictationSession>(
        DictationInteractionMode::pushToTalk, std::move(recorder), languageCode(settings.language),
        DictationSessionState::idle(),
        [self, config, slot](SpeechToTextRequest request) {
            return transcribe(self, config, slot, std::move(request));
        },
        [self, config, slot](QString text) { return paste(self, config, slot, std::move(text)); });
    m_session = session;
    m_slot = slot;
    return session;
}

void DictationPipeline::bindForging(const std::shared_ptr<DictationSession>& session,
                                    std::shared_ptr<DictationContext> context)
{
    if (session && m_session.lock() == session) {
        m_slot->context = std::move(context);
    }
}

QCoro::Task<TranscriptionResult> DictationPipeline::transcribe(QPointer<DictationPipeline> self,
                                                               std::shared_ptr<const Config> config,
                                                               std::shared_ptr<Slot> slot,
                                                               SpeechToTextRequest request)
{
    // Taken now: this transcription belongs to this dictation whatever is bound later.
    const std::shared_ptr<DictationContext> context =
        slot->context ? slot->context : std::make_shared<DictationContext>();
    const DiagnosticSink log = self ? self->m_log.sink() : DiagnosticSink();

    RecoverableAudioCapture capture(request.audio, log);
    const SpeechToTextRequest engineRequest{AudioInstrumentation::instrument(capture.audio(), log),
                                            request.languageCode, config->vocabulary,
                                            config->microphoneProfile, config->transcriptionLatency};
    auto engineCall = [backend = config->backend, engineRequest](CancellationToken token) {
        return backend->transcribe(engineRequest, token);
    };
    std::optional<TranscriptionResult> result;
    std::exception_ptr failure;
    try {
        result = co_await withTimeout<TranscriptionResult>(config->transcriptionTimeout,
                                                           std::move(engineCall), context->token);
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure && context->token.isCancelled()) {
        // The user threw this dictation away: nothing to keep.
        capture.discard();
        std::rethrow_exception(failure);
    }
    if (failure) {
        const std::optional<QString> path = co_await capture.finalizeForRecovery();
        log(QStringLiteral("Transcription failed: ") +
            LogRedaction::redactResponseBody(describeError(failure)) + recoveryNote(path));
        throw DictationTranscriptionFailure(failure, path);
    }
    capture.discard();
    // What a provider or a model sends is text: no control character of it is ever stored or pasted.
    result->text = PlainText::withoutControlCharacters(result->text);
    if (!self) {
        co_return *result;
    }

    DictationModeOutcome outcome = co_await runMode(self, config, context, *result);
    outcome.text = PlainText::withoutControlCharacters(outcome.text);
    if (outcome.llmErrorDescription) {
        log(QStringLiteral("LLM step fell back to raw transcript: ") +
            LogRedaction::redactResponseBody(*outcome.llmErrorDescription));
    }
    if (self) {
        const LumoAppSettings settings = self->m_state.settings();
        context->history = PendingDictationHistoryEntry{*result, outcome,
                                                        DisplayTexts::displayTitle(context->mode(settings)),
                                                        context->targetName(), request.languageCode};
    }
    TranscriptionResult final = *result;
    final.text = outcome.text;
    co_return final;
}

// The dictation's mode as it stands now (a digit pressed while recording, a mode selected while the engine
// worked), with a model chosen from the keys and settings of this moment.
QCoro::Task<DictationModeOutcome> DictationPipeline::runMode(QPointer<DictationPipeline> self,
                                                             std::shared_ptr<const Config> config,
                                                             std::shared_ptr<DictationContext> context,
                                                             TranscriptionResult result)
{
    const LumoAppSettings settings = self->m_state.settings();
    const DictationMode mode = context->mode(settings);
    const DictationModeProcessor processor =
        ModeProcessorFactory::makeModeProcessor(settings, self->m_services.credentialStore);
    const DiagnosticSink log = self->m_log.sink();
    auto modeCall = [processor, text = result.text, mode](CancellationToken token) {
        return processor.process(text, mode, token);
    };
    try {
        const DictationModeOutcome outcome = co_await withTimeout<DictationModeOutcome>(
            config->languageModelTimeout, std::move(modeCall), context->token);
        co_return outcome;
    } catch (...) {
        if (context->token.isCancelled()) {
            throw;
        }
    }
    log(QStringLiteral("LLM step timed out; inserting raw transcript"));
    co_return DictationModeOutcome{result.text, false, QStringLiteral("LLM timed out")};
}

QCoro::Task<void> DictationPipeline::paste(QPointer<DictationPipeline> self,
                                           std::shared_ptr<const Config> config, std::shared_ptr<Slot> slot,
                                           QString text)
{
    const std::shared_ptr<DictationContext> context = slot->context;
    const auto report = [&context](DictationInsertionStatus status) {
        if (context) {
            context->insertion = status;
        }
    };
    if (!config->pasteAutomatically || !self) {
        report(DictationInsertionStatus::notInserted);
        co_return;
    }
    if (context && context->token.isCancelled()) {
        self->m_log.log(QStringLiteral("Paste dropped — dictation was cancelled during forging"));
        report(DictationInsertionStatus::notInserted);
        co_return;
    }
    // Whatever holds the keyboard now is the lock screen, not the application the text was meant for.
    if (self->m_services.desktop.loginSession->isLocked()) {
        self->m_log.log(QStringLiteral("Paste held back — the screen is locked; the text is in the history"));
        report(DictationInsertionStatus::notInserted);
        co_return;
    }
    // The paste waits until the application has fetched the text (or clearly never will); `paster` lives
    // as long as the application's services, which outlive every session.
    ClipboardPaster* paster = self->m_services.paster.get();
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
        co_return;
    case PasteOutcome::noChord:
        log(QStringLiteral("Paste failed — no paste key could be sent; the text is in the history"));
        report(DictationInsertionStatus::failed);
        co_return;
    }
}
