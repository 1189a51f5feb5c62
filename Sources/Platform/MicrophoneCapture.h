#pragma once

#include "Foundation/LumoError.h"

#include <QString>

#include <cstddef>
#include <functional>
#include <memory>

// The sound server could not start a recording: not reachable, no input source, or the stream was refused.
// The text is the server's own reason.
class MicrophoneCaptureError : public LumoError {
public:
    explicit MicrophoneCaptureError(QString detail);
    QString description() const override { return m_detail; }

private:
    QString m_detail;
};

// One recording of the sound server's default input source as 16-bit signed little-endian mono PCM at
// 16000 Hz, in buffers of about 10 ms. The server converts from the device's own format once for the whole
// recording, so the samples arrive ready to use and no converter state is lost between buffers. Recordings
// share one connection to the server, kept between them (SoundServerConnection): a recording opens only its
// own stream.
//
// The handlers run on the sound server client's own thread (the audio thread) and must return at once.
// The stream follows the server when it moves the recording to another source (device unplugged, default
// changed); when it cannot go on, onFailure is called once and no further buffers arrive.
class MicrophoneCapture {
public:
    static constexpr int sampleRate = 16000;
    static constexpr int channelCount = 1;
    static constexpr int bytesPerSample = 2;

    enum class SourceEvent { moved, suspended, resumed };

    struct Handlers {
        // A buffer of `bytes` bytes; `data` is null when the server reports lost audio (a hole).
        std::function<void(const char* data, std::size_t bytes)> onBuffer;
        // A change of the source that capture survives, with the name of the source now recorded.
        std::function<void(SourceEvent event, const QString& sourceName)> onSourceEvent;
        // Capture ended without stop(): the server killed the stream or went away.
        std::function<void(const QString& reason)> onFailure;
    };

    // Connects to the sound server now, so that the first recording opens only its stream. A failure is left
    // for that recording to meet and report. Takes as long as the server needs to answer (a few seconds at
    // most on a busy one): call it off the main thread.
    static void connectAhead();

    // Connects and starts recording; throws MicrophoneCaptureError. Never waits longer than a few seconds
    // for a server that accepts the connection but does not answer.
    explicit MicrophoneCapture(Handlers handlers);
    ~MicrophoneCapture();
    MicrophoneCapture(const MicrophoneCapture&) = delete;
    MicrophoneCapture& operator=(const MicrophoneCapture&) = delete;

    // Ends the recording (the connection stays). No handler runs after it returns. Safe to call more than
    // once.
    void stop();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
