#pragma once

#include "Foundation/Completion.h"
#include "Foundation/DiagnosticSink.h"
#include "SpeechToText/SpeechToTextAudio.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <optional>

// Keeps what the user said while an engine transcribes it, so that a failed transcription never loses the
// dictation: the engine reads `audio()`, a copy of the recording chunk for chunk, and when it fails the
// recording is written to a file of its own in the recovery folder.
//
// Recovery files are private to the user (0600 in a 0700 folder) and never replace one another: two
// failures in the same second get "dictation-<stamp>.wav" and "dictation-<stamp>-2.wav". The application
// never deletes them.
//
// One capture per transcription attempt. The copy runs whether or not the engine reads (an engine may stop
// early), and the copying task keeps what it needs alive itself, so the capture may go at any time.
class RecoverableAudioCapture {
public:
    // Starts copying a stream at once. A file is passed through unchanged. `createdAt` names the file.
    RecoverableAudioCapture(SpeechToTextAudio audio, DiagnosticSink log, QString folder = defaultFolder(),
                            QDateTime createdAt = QDateTime::currentDateTimeUtc());

    // What the engine reads instead of the recorded audio.
    const SpeechToTextAudio& audio() const { return m_audio; }

    // Writes the recovery file once and answers its path; later calls answer the first call's result.
    // None when nothing was captured, after discard(), or when writing failed (the log says why).
    [[nodiscard]] QCoro::Task<std::optional<QString>> finalizeForRecovery();
    // The transcription succeeded: nothing will be written for it.
    void discard();

    // "recovered-audio" in the program's data folder ($XDG_DATA_HOME/lumo).
    static QString defaultFolder();
    // "2026-12-13T18-12-22Z": the moment in UTC, whole seconds, with no ":" (file names on every system).
    static QString stamp(const QDateTime& moment);

private:
    struct State;
    static QCoro::Task<void> copy(std::shared_ptr<PcmChunkChannel> input,
                                  std::shared_ptr<PcmChunkChannel> output, Completion<QByteArray> captured);
    static QCoro::Task<std::optional<QString>> finalize(std::shared_ptr<State> state);
    static QCoro::Task<std::optional<QString>> write(std::shared_ptr<State> state);

    std::shared_ptr<State> m_state;
    SpeechToTextAudio m_audio;
};
