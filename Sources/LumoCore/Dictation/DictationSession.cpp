#include "Dictation/DictationSession.h"

#include "Foundation/AsyncMutex.h"

namespace {
using Result = DictationSessionCommandResult;
using Kind = DictationSessionState::Kind;

// The outcome of the recorder start of one recording, for the stop or cancel that takes the recording over.
struct PendingStart {
    std::exception_ptr failure;
};

QCoro::Task<Result> answer(Result result)
{
    co_return result;
}
} // namespace

struct DictationSession::Core {
    DictationSessionState state;
    DictationInteractionMode mode;
    std::unique_ptr<DictationAudioRecorder> recorder;
    std::optional<QString> languageCode;
    TranscribeStep transcribe;
    TextSink textSink;
    Clock now;
    // Recorder calls run one after another in the order the commands asked for them, so a stop never
    // overtakes the start it belongs to and a new start never overtakes the previous recording's stop.
    AsyncMutex recorderTurns;
    // Set while the recorder of the current recording is starting; a stop or cancel takes it over.
    std::shared_ptr<PendingStart> pendingStart;

    Result fail(const std::exception_ptr& error)
    {
        const QString message = describeError(error);
        state = DictationSessionState::failed(message);
        return Result::failed(message);
    }
};

QDateTime DictationSession::systemClock()
{
    return QDateTime::currentDateTimeUtc();
}

DictationSession::DictationSession(DictationInteractionMode mode,
                                   std::unique_ptr<DictationAudioRecorder> recorder,
                                   std::optional<QString> languageCode, DictationSessionState initialState,
                                   TranscribeStep transcribe, TextSink textSink, Clock now)
    : m_core(std::make_shared<Core>(Core{std::move(initialState),
                                         mode,
                                         std::move(recorder),
                                         std::move(languageCode),
                                         std::move(transcribe),
                                         std::move(textSink),
                                         std::move(now),
                                         {},
                                         nullptr}))
{
}

const DictationSessionState& DictationSession::state() const
{
    return m_core->state;
}

DictationInteractionMode DictationSession::mode() const
{
    return m_core->mode;
}

QCoro::Task<DictationSessionCommandResult> DictationSession::beginInteraction()
{
    if (m_core->mode == DictationInteractionMode::toggle && m_core->state.kind() == Kind::recording) {
        return stopAndTranscribe(m_core);
    }
    return start(m_core);
}

QCoro::Task<DictationSessionCommandResult> DictationSession::endInteraction()
{
    if (m_core->mode == DictationInteractionMode::pushToTalk) {
        return stopAndTranscribe(m_core);
    }
    return answer(Result::ignored());
}

QCoro::Task<DictationSessionCommandResult> DictationSession::startRecording()
{
    return start(m_core);
}

QCoro::Task<DictationSessionCommandResult> DictationSession::cancelRecording()
{
    return cancel(m_core);
}

QCoro::Task<DictationSessionCommandResult> DictationSession::stopRecordingAndTranscribe()
{
    return stopAndTranscribe(m_core);
}

QCoro::Task<DictationSessionCommandResult> DictationSession::start(std::shared_ptr<Core> core)
{
    if (core->state.isBusy()) {
        co_return Result::ignored();
    }
    core->state = DictationSessionState::recording(core->now());
    const auto pending = std::make_shared<PendingStart>();
    core->pendingStart = pending;
    {
        const AsyncMutex::Lock turn = co_await core->recorderTurns.lock();
        try {
            co_await core->recorder->startRecording();
        } catch (...) {
            pending->failure = std::current_exception();
        }
    }
    if (core->pendingStart != pending) {
        // A stop or cancel took this recording over while it was starting; it stops the recorder and
        // reports the outcome.
        co_return Result::ignored();
    }
    core->pendingStart.reset();
    if (pending->failure) {
        co_return core->fail(pending->failure);
    }
    co_return Result::startedRecording();
}

QCoro::Task<DictationSessionCommandResult> DictationSession::cancel(std::shared_ptr<Core> core)
{
    if (core->state.kind() != Kind::recording) {
        co_return Result::ignored();
    }
    core->state = DictationSessionState::idle();
    const std::shared_ptr<PendingStart> pending = std::exchange(core->pendingStart, nullptr);
    const AsyncMutex::Lock turn = co_await core->recorderTurns.lock();
    if (pending && pending->failure) {
        co_return Result::cancelled(); // the recorder never started
    }
    try {
        // Whatever was captured is dropped unread, and so is a failure to stop.
        co_await core->recorder->stopRecording();
    } catch (...) {
    }
    co_return Result::cancelled();
}

QCoro::Task<DictationSessionCommandResult> DictationSession::stopAndTranscribe(std::shared_ptr<Core> core)
{
    if (core->state.kind() != Kind::recording) {
        co_return Result::ignored();
    }
    core->state = DictationSessionState::transcribing();
    const std::shared_ptr<PendingStart> pending = std::exchange(core->pendingStart, nullptr);
    try {
        std::optional<SpeechToTextAudio> audio;
        {
            const AsyncMutex::Lock turn = co_await core->recorderTurns.lock();
            if (pending && pending->failure) {
                std::rethrow_exception(pending->failure);
            }
            audio = co_await core->recorder->stopRecording();
        }
        // Neutral hints: the application's transcribe step fills vocabulary, profile and latency itself.
        SpeechToTextRequest request{std::move(*audio),
                                    core->languageCode,
                                    {},
                                    MicrophoneProfile::nearField,
                                    TranscriptionLatency::auto_};
        const TranscriptionResult result = co_await core->transcribe(std::move(request));
        const QString text = result.text.trimmed();
        if (text.isEmpty()) {
            core->state = DictationSessionState::idle();
            co_return Result::completed(std::nullopt);
        }
        core->state = DictationSessionState::inserting();
        co_await core->textSink(text);
        core->state = DictationSessionState::idle();
        co_return Result::completed(text);
    } catch (...) {
        co_return core->fail(std::current_exception());
    }
}
