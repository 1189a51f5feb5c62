#pragma once

#include "AudioRecorder.h"
#include "Dictation/DictationAudioRecorder.h"
#include "Foundation/Completion.h"
#include "Foundation/LumoError.h"

#include <functional>
#include <memory>
#include <optional>

class MicrophoneDictationAudioRecorderError : public LumoError {
public:
    enum class Kind { alreadyRecording, notRecording };
    explicit MicrophoneDictationAudioRecorderError(Kind kind)
        : m_kind(kind)
    {
    }

    Kind kind() const { return m_kind; }
    bool operator==(const MicrophoneDictationAudioRecorderError& other) const
    {
        return m_kind == other.m_kind;
    }
    QString description() const override;

private:
    Kind m_kind;
};

size_t qHash(const MicrophoneDictationAudioRecorderError& error, size_t seed = 0);

// The dictation session's microphone: one AudioRecorder per recording. Connecting to the sound server can
// take a moment, so the start runs off the main thread; a stop that arrives while a start is still running
// waits for it, and then stops what it started.
class MicrophoneDictationAudioRecorder : public DictationAudioRecorder {
public:
    explicit MicrophoneDictationAudioRecorder(std::function<void(double level)> onLevel = {},
                                              DiagnosticSink onDiagnostic = {});

    [[nodiscard]] QCoro::Task<void> startRecording() override;
    [[nodiscard]] QCoro::Task<SpeechToTextAudio> stopRecording() override;

private:
    // Shared with running operations, which may outlive this object.
    struct State {
        std::shared_ptr<AudioRecorder> recorder;
        std::shared_ptr<PcmChunkChannel> stream;
        std::optional<Completion<bool>> starting;
        std::function<void(double)> onLevel;
        DiagnosticSink onDiagnostic;
    };
    static QCoro::Task<void> start(std::shared_ptr<State> state);
    static QCoro::Task<SpeechToTextAudio> stop(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
};
