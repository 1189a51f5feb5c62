#include "Dictation/MicrophoneDictationAudioRecorder.h"

#include "Foundation/OffThread.h"

#include <QHashFunctions>

QString MicrophoneDictationAudioRecorderError::description() const
{
    switch (m_kind) {
    case Kind::alreadyRecording:
        return QStringLiteral("Microphone recording is already active");
    case Kind::notRecording:
        return QStringLiteral("Microphone recording is not active");
    }
    return {};
}

size_t qHash(const MicrophoneDictationAudioRecorderError& error, size_t seed)
{
    return qHash(static_cast<int>(error.kind()), seed);
}

MicrophoneDictationAudioRecorder::MicrophoneDictationAudioRecorder(std::function<void(double)> onLevel,
                                                                   DiagnosticSink onDiagnostic)
    : m_state(std::make_shared<State>())
{
    m_state->onLevel = std::move(onLevel);
    m_state->onDiagnostic = std::move(onDiagnostic);
}

QCoro::Task<void> MicrophoneDictationAudioRecorder::startRecording()
{
    return start(m_state);
}

QCoro::Task<SpeechToTextAudio> MicrophoneDictationAudioRecorder::stopRecording()
{
    return stop(m_state);
}

QCoro::Task<void> MicrophoneDictationAudioRecorder::start(std::shared_ptr<State> state)
{
    if (state->recorder || state->stream || state->starting) {
        throw MicrophoneDictationAudioRecorderError(
            MicrophoneDictationAudioRecorderError::Kind::alreadyRecording);
    }
    auto recorder = std::make_shared<AudioRecorder>();
    recorder->diagnosticLog = state->onDiagnostic;
    const Completion<bool> started;
    state->starting = started;

    auto startCapture = [recorder, onLevel = state->onLevel] { return recorder->start(onLevel); };
    std::shared_ptr<PcmChunkChannel> stream;
    try {
        stream = co_await runOffThread(std::move(startCapture));
    } catch (...) {
        state->starting.reset();
        started.resolve(false);
        throw;
    }
    state->starting.reset();
    state->recorder = recorder;
    state->stream = std::move(stream);
    started.resolve(true);
}

QCoro::Task<SpeechToTextAudio> MicrophoneDictationAudioRecorder::stop(std::shared_ptr<State> state)
{
    if (state->starting) {
        const Completion<bool> starting = *state->starting;
        co_await starting.wait();
    }
    if (!state->recorder || !state->stream) {
        throw MicrophoneDictationAudioRecorderError(
            MicrophoneDictationAudioRecorderError::Kind::notRecording);
    }
    state->recorder->stop();
    auto stream = std::exchange(state->stream, nullptr);
    state->recorder.reset();
    co_return SpeechToTextAudio::pcm16Stream(std::move(stream), AudioRecorder::sampleRate);
}
