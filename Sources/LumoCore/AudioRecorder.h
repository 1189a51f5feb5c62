#pragma once

#include "Foundation/DiagnosticSink.h"
#include "Foundation/LumoError.h"
#include "Foundation/PcmChunkChannel.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>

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
// Callbacks may run on any thread (the audio thread for levels, drops and source changes).
class AudioRecorder {
public:
    static constexpr int sampleRate = 16000;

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
    void dropBuffer(const QString& reason);
    void handleCaptureFailure(const QString& reason);

    std::unique_ptr<MicrophoneCapture> m_capture;

    std::mutex m_stateLock;
    std::shared_ptr<PcmChunkChannel> m_continuation;
    std::function<void(double)> m_onLevel;
    qint64 m_droppedBufferCount = 0;
};
