#pragma once

#include <QString>

#include <memory>

struct pa_context;
struct pa_threaded_mainloop;

// The process's one connection to the sound server, with the client thread that serves it, kept from its
// first use (MicrophoneCapture::connectAhead, or else the first recording) to the end of the process: a
// dictation then opens only its stream, not a connection of its own. When the server goes away the connection
// is made anew on the next use.
//
// Internal to the platform layer (the microphone capture); libpulse stays out of every other header.
class SoundServerConnection {
public:
    // The connection, ready to open streams on; connects (or reconnects) first when needed. Throws
    // MicrophoneCaptureError with the server's reason when the server cannot be reached or does not answer
    // within a few seconds. Safe to call from any thread but the connection's own.
    static std::shared_ptr<SoundServerConnection> acquire();

    ~SoundServerConnection();
    SoundServerConnection(const SoundServerConnection&) = delete;
    SoundServerConnection& operator=(const SoundServerConnection&) = delete;

    // Streams are made and driven with the loop's lock held (pa_threaded_mainloop_lock); the callbacks of
    // the context and its streams run on the loop's thread with it held.
    pa_threaded_mainloop* loop() const { return m_loop; }
    pa_context* context() const { return m_context; }
    // The server's reason for the last failure on this connection (lock held).
    QString lastError() const;

private:
    SoundServerConnection() = default;
    void connect();
    // Lock held.
    bool isGood() const;

    pa_threaded_mainloop* m_loop = nullptr;
    pa_context* m_context = nullptr;
};
