#include "Platform/MicrophoneCapture.h"

#include "Platform/SharedLibrary.h"
#include "Platform/SoundServerConnection.h"

#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <utility>

namespace {
// libpulse's functions, looked up when microphone capture is first needed rather than linked: the library and
// its chain (libsndfile and its codecs among it) would otherwise be loaded before every start.
struct CapturePulseFunctions {
    bool loaded = false;
    decltype(&pa_context_rttime_new) contextRttimeNew = nullptr;
    decltype(&pa_rtclock_now) rtclockNow = nullptr;
    decltype(&pa_stream_connect_record) streamConnectRecord = nullptr;
    decltype(&pa_stream_disconnect) streamDisconnect = nullptr;
    decltype(&pa_stream_drop) streamDrop = nullptr;
    decltype(&pa_stream_get_device_name) streamGetDeviceName = nullptr;
    decltype(&pa_stream_get_state) streamGetState = nullptr;
    decltype(&pa_stream_is_suspended) streamIsSuspended = nullptr;
    decltype(&pa_stream_new) streamNew = nullptr;
    decltype(&pa_stream_peek) streamPeek = nullptr;
    decltype(&pa_stream_set_moved_callback) streamSetMovedCallback = nullptr;
    decltype(&pa_stream_set_read_callback) streamSetReadCallback = nullptr;
    decltype(&pa_stream_set_state_callback) streamSetStateCallback = nullptr;
    decltype(&pa_stream_set_suspended_callback) streamSetSuspendedCallback = nullptr;
    decltype(&pa_stream_unref) streamUnref = nullptr;
    decltype(&pa_strerror) strError = nullptr;
    decltype(&pa_threaded_mainloop_get_api) threadedMainloopGetApi = nullptr;
    decltype(&pa_threaded_mainloop_lock) threadedMainloopLock = nullptr;
    decltype(&pa_threaded_mainloop_signal) threadedMainloopSignal = nullptr;
    decltype(&pa_threaded_mainloop_unlock) threadedMainloopUnlock = nullptr;
    decltype(&pa_threaded_mainloop_wait) threadedMainloopWait = nullptr;
    decltype(&pa_usec_to_bytes) usecToBytes = nullptr;
};

const CapturePulseFunctions& capturePulse()
{
    static const CapturePulseFunctions functions = [] {
        static SharedLibrary library("libpulse.so.0", "microphone capture");
        CapturePulseFunctions found;
        found.loaded =
            library.resolve(found.contextRttimeNew, "pa_context_rttime_new") &&
            library.resolve(found.rtclockNow, "pa_rtclock_now") &&
            library.resolve(found.streamConnectRecord, "pa_stream_connect_record") &&
            library.resolve(found.streamDisconnect, "pa_stream_disconnect") &&
            library.resolve(found.streamDrop, "pa_stream_drop") &&
            library.resolve(found.streamGetDeviceName, "pa_stream_get_device_name") &&
            library.resolve(found.streamGetState, "pa_stream_get_state") &&
            library.resolve(found.streamIsSuspended, "pa_stream_is_suspended") &&
            library.resolve(found.streamNew, "pa_stream_new") &&
            library.resolve(found.streamPeek, "pa_stream_peek") &&
            library.resolve(found.streamSetMovedCallback, "pa_stream_set_moved_callback") &&
            library.resolve(found.streamSetReadCallback, "pa_stream_set_read_callback") &&
            library.resolve(found.streamSetStateCallback, "pa_stream_set_state_callback") &&
            library.resolve(found.streamSetSuspendedCallback, "pa_stream_set_suspended_callback") &&
            library.resolve(found.streamUnref, "pa_stream_unref") &&
            library.resolve(found.strError, "pa_strerror") &&
            library.resolve(found.threadedMainloopGetApi, "pa_threaded_mainloop_get_api") &&
            library.resolve(found.threadedMainloopLock, "pa_threaded_mainloop_lock") &&
            library.resolve(found.threadedMainloopSignal, "pa_threaded_mainloop_signal") &&
            library.resolve(found.threadedMainloopUnlock, "pa_threaded_mainloop_unlock") &&
            library.resolve(found.threadedMainloopWait, "pa_threaded_mainloop_wait") &&
            library.resolve(found.usecToBytes, "pa_usec_to_bytes");
        return found;
    }();
    return functions;
}

// A server that accepts the stream but never starts it must not hang the start of a dictation.
constexpr pa_usec_t startDeadline = 5 * PA_USEC_PER_SEC;
// The server hands over what it recorded every 10 ms: the first words reach the recorder within a buffer's
// time on a device that is read in its own rhythm, and stopping loses at most one buffer's worth.
constexpr pa_usec_t bufferDuration = 10000;

constexpr pa_sample_spec sampleSpec{PA_SAMPLE_S16LE, MicrophoneCapture::sampleRate,
                                    MicrophoneCapture::channelCount};
} // namespace

MicrophoneCaptureError::MicrophoneCaptureError(QString detail)
    : m_detail(std::move(detail))
{
}

// Every field is read and written with the connection's loop lock held: the callbacks run on the loop's
// thread with it held, and start/stop take it.
struct MicrophoneCapture::Impl {
    Handlers handlers;
    std::shared_ptr<SoundServerConnection> server;
    pa_stream* stream = nullptr;
    pa_time_event* deadline = nullptr;
    bool timedOut = false;
    bool started = false;
    bool stopping = false;
    bool failed = false;

    pa_threaded_mainloop* loop() const { return server->loop(); }

    void reportFailure(const QString& reason)
    {
        if (started && !stopping && !failed) {
            failed = true;
            if (handlers.onFailure) {
                handlers.onFailure(reason);
            }
        }
    }

    // A stream fails too when the connection under it does (the server went away).
    static void onStreamState(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        if (!PA_STREAM_IS_GOOD(capturePulse().streamGetState(stream))) {
            self->reportFailure(self->server->lastError());
        }
        capturePulse().threadedMainloopSignal(self->loop(), 0);
    }

    static void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        self->timedOut = true;
        capturePulse().threadedMainloopSignal(self->loop(), 0);
    }

    static void onReadable(pa_stream* stream, size_t, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        for (;;) {
            const void* data = nullptr;
            size_t bytes = 0;
            if (capturePulse().streamPeek(stream, &data, &bytes) < 0 || bytes == 0) {
                return;
            }
            if (!self->stopping && self->handlers.onBuffer) {
                self->handlers.onBuffer(static_cast<const char*>(data), bytes);
            }
            capturePulse().streamDrop(stream);
        }
    }

    static void onMoved(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        self->reportEvent(SourceEvent::moved, stream);
    }

    static void onSuspended(pa_stream* stream, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        self->reportEvent(capturePulse().streamIsSuspended(stream) > 0 ? SourceEvent::suspended
                                                                       : SourceEvent::resumed,
                          stream);
    }

    void reportEvent(SourceEvent event, pa_stream* stream)
    {
        if (!stopping && !failed && handlers.onSourceEvent) {
            handlers.onSourceEvent(event, QString::fromUtf8(capturePulse().streamGetDeviceName(stream)));
        }
    }

    void cancelDeadline()
    {
        if (deadline) {
            capturePulse().threadedMainloopGetApi(loop())->time_free(std::exchange(deadline, nullptr));
        }
    }

    // Waits (lock held) until `ready` says yes; throws with the server's reason when `broken` says the
    // connection or stream will never get there, or when the deadline passed.
    template <typename Ready, typename Broken> void waitUntil(Ready ready, Broken broken)
    {
        while (!ready()) {
            if (broken()) {
                throw MicrophoneCaptureError(server->lastError());
            }
            if (timedOut) {
                throw MicrophoneCaptureError(QString::fromUtf8(capturePulse().strError(PA_ERR_TIMEOUT)));
            }
            capturePulse().threadedMainloopWait(loop());
        }
    }

    void connect()
    {
        server = SoundServerConnection::acquire();
        if (!capturePulse().loaded) {
            throw MicrophoneCaptureError(QStringLiteral("libpulse.so.0 cannot be loaded"));
        }
        capturePulse().threadedMainloopLock(loop());
        try {
            deadline = capturePulse().contextRttimeNew(
                server->context(), capturePulse().rtclockNow() + startDeadline, onDeadline, this);
            openStream();
            cancelDeadline();
            started = true;
        } catch (...) {
            cancelDeadline();
            capturePulse().threadedMainloopUnlock(loop());
            throw;
        }
        capturePulse().threadedMainloopUnlock(loop());
    }

    void openStream()
    {
        stream = capturePulse().streamNew(server->context(), "Dictation", &sampleSpec, nullptr);
        if (!stream) {
            throw MicrophoneCaptureError(server->lastError());
        }
        capturePulse().streamSetStateCallback(stream, onStreamState, this);
        capturePulse().streamSetReadCallback(stream, onReadable, this);
        capturePulse().streamSetMovedCallback(stream, onMoved, this);
        capturePulse().streamSetSuspendedCallback(stream, onSuspended, this);
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = static_cast<uint32_t>(-1);
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize = static_cast<uint32_t>(capturePulse().usecToBytes(bufferDuration, &sampleSpec));
        if (capturePulse().streamConnectRecord(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
            throw MicrophoneCaptureError(server->lastError());
        }
        waitUntil([this] { return capturePulse().streamGetState(stream) == PA_STREAM_READY; },
                  [this] { return !PA_STREAM_IS_GOOD(capturePulse().streamGetState(stream)); });
    }

    // Closes the stream; the connection stays for the next recording. With the callbacks cleared under the
    // lock, none of them runs again.
    void teardown()
    {
        if (!server) {
            return;
        }
        capturePulse().threadedMainloopLock(loop());
        stopping = true;
        if (stream) {
            capturePulse().streamSetStateCallback(stream, nullptr, nullptr);
            capturePulse().streamSetReadCallback(stream, nullptr, nullptr);
            capturePulse().streamSetMovedCallback(stream, nullptr, nullptr);
            capturePulse().streamSetSuspendedCallback(stream, nullptr, nullptr);
            capturePulse().streamDisconnect(stream);
            capturePulse().streamUnref(std::exchange(stream, nullptr));
        }
        cancelDeadline();
        capturePulse().threadedMainloopUnlock(loop());
        server.reset();
    }
};

void MicrophoneCapture::connectAhead()
{
    try {
        SoundServerConnection::acquire();
    } catch (const MicrophoneCaptureError&) {
        // The recording connects again, and says why when it cannot.
    }
}

MicrophoneCapture::MicrophoneCapture(Handlers handlers)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->handlers = std::move(handlers);
    try {
        m_impl->connect();
    } catch (...) {
        m_impl->teardown();
        throw;
    }
}

MicrophoneCapture::~MicrophoneCapture()
{
    stop();
}

void MicrophoneCapture::stop()
{
    m_impl->teardown();
}
