#pragma once

#include "Foundation/DiagnosticSink.h"
#include "Foundation/LumoError.h"
#include "Foundation/PcmChunkChannel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

class MicrophoneCapture;

class AudioRecorderError : public LumoError {
public:
    enum class Kind { engineStartFailed };
    AudioRecorderError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    const QString& detail() const { return m_detail; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_detail;
};

// Records the default input source as 16 kHz mono 16-bit PCM into a chunk channel, one recording per object.
// The sound server converts from the device's format, so the buffers arrive ready to use. The audio thread
// only measures the level, copies the bytes into the channel and calls the callbacks; it never waits for the
// reader, who may read the channel after stop().
//
// The server hands over about 10 ms at a time, so the first sound is there at once and stopping loses
// little. A reader who waits gets each buffer as it comes; buffers nobody has taken yet are joined into
// chunks of up to chunkBytes (about 85 ms), so a recording read after it ended is as few chunks as ever. The
// level is reported for the first buffer at once (the HUD shows the microphone is live) and then once per
// chunkBytes of audio, so the waveform keeps its pace.
//
// Callbacks may run on any thread (the audio thread for levels, drops and source changes).
class AudioRecorder {
public:
    static constexpr int sampleRate = 16000;
    static constexpr qsizetype chunkBytes = 2730;

    AudioRecorder();
    ~AudioRecorder();
    AudioRecorder(const AudioRecorder&) = delete;
    AudioRecorder& operator=(const AudioRecorder&) = delete;

    // Set these before start().
    std::function<void(qint64 droppedCount)> onBufferDropped;
    DiagnosticSink diagnosticLog;

    // Starts capture; once per recorder, before stop(). Throws AudioRecorderError.
    std::shared_ptr<PcmChunkChannel> start(std::function<void(double level)> onLevel = {});
    // Ends capture and finishes the channel; the chunks pushed so far stay readable. Safe to repeat.
    void stop();

    // Root mean square of 16-bit signed little-endian samples, full scale = 32767.
    static double pcm16RMSLevel(const QByteArray& data);

private:
    void finishContinuation();
    void handleBuffer(const char* data, std::size_t bytes);
    // Adds the buffer to the level being measured; the level once it covers chunkBytes (or at once for the
    // first buffer).
    std::optional<double> measureLevel(const char* data, std::size_t bytes);
    void dropBuffer(const QString& reason);
    void handleCaptureFailure(const QString& reason);

    std::unique_ptr<MicrophoneCapture> m_capture;

    std::mutex m_stateLock;
    std::shared_ptr<PcmChunkChannel> m_continuation;
    std::function<void(double)> m_onLevel;
    qint64 m_droppedBufferCount = 0;
    // The level being measured: the audio thread's alone once capture runs.
    double m_levelSquares = 0;
    qint64 m_levelBytes = 0;
    bool m_levelReported = false;
};
