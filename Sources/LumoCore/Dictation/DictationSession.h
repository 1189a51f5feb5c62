#pragma once

#include "Dictation/DictationAudioRecorder.h"
#include "Dictation/DictationInteractionMode.h"
#include "Dictation/DictationSessionState.h"
#include "SpeechToText/SpeechToTextRequest.h"
#include "TranscriptionResult.h"

#include <QCoro/QCoroTask>
#include <QDateTime>

#include <functional>
#include <memory>
#include <optional>

// One dictation from key-down to the text handed over for insertion, on the main thread.
//
// Commands never fail: failures come back as the `failed` result. While a command waits (for the recorder,
// the transcribe step or the text sink) other commands run and see the state it set before waiting, so a key
// press or a cancel during transcription or insertion is `ignored`. A stop or cancel that arrives while the
// recorder is still starting waits for that start, then stops it: the recorder is never left capturing, and
// the begin whose recording was taken over that way answers `ignored`.
//
// A command's task may outlive the session object; it finishes against the session's shared internals.
class DictationSession {
public:
    using TranscribeStep = std::function<QCoro::Task<TranscriptionResult>(SpeechToTextRequest)>;
    using TextSink = std::function<QCoro::Task<void>(QString)>;
    using Clock = std::function<QDateTime()>;

    static QDateTime systemClock();

    DictationSession(DictationInteractionMode mode, std::unique_ptr<DictationAudioRecorder> recorder,
                     std::optional<QString> languageCode, DictationSessionState initialState,
                     TranscribeStep transcribe, TextSink textSink,
                     Clock now = &DictationSession::systemClock);

    const DictationSessionState& state() const;
    DictationInteractionMode mode() const;

    // The dictation key went down / up.
    [[nodiscard]] QCoro::Task<DictationSessionCommandResult> beginInteraction();
    [[nodiscard]] QCoro::Task<DictationSessionCommandResult> endInteraction();
    [[nodiscard]] QCoro::Task<DictationSessionCommandResult> startRecording();
    // Abandons a recording (Esc); nothing is transcribed.
    [[nodiscard]] QCoro::Task<DictationSessionCommandResult> cancelRecording();
    [[nodiscard]] QCoro::Task<DictationSessionCommandResult> stopRecordingAndTranscribe();

private:
    struct Core;
    static QCoro::Task<DictationSessionCommandResult> start(std::shared_ptr<Core> core);
    static QCoro::Task<DictationSessionCommandResult> cancel(std::shared_ptr<Core> core);
    static QCoro::Task<DictationSessionCommandResult> stopAndTranscribe(std::shared_ptr<Core> core);

    std::shared_ptr<Core> m_core;
};
