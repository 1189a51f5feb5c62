#include "Platform/MicrophoneCapture.h"

#include "Platform/PulseFunctions.h"
#include "Platform/SoundServerConnection.h"

#include <utility>

namespace {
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
        if (!PA_STREAM_IS_GOOD(pulseFunctions().streamGetState(stream))) {
            self->reportFailure(self->server->lastError());
        }
        pulseFunctions().threadedMainloopSignal(self->loop(), 0);
    }

    static void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        self->timedOut = true;
        pulseFunctions().threadedMainloopSignal(self->loop(), 0);
    }

    static void onReadable(pa_stream* stream, size_t, void* userdata)
    {
        auto* self = static_cast<Impl*>(userdata);
        for (;;) {
            const void* data = nullptr;
            size_t bytes = 0;
            if (pulseFunctions().streamPeek(stream, &data, &bytes) < 0 || bytes == 0) {
                return;
            }
            if (!self->stopping && self->handlers.onBuffer) {
                self->handlers.onBuffer(static_cast<const char*>(data), bytes);
            }
            pulseFunctions().streamDrop(stream);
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
        self->reportEvent(pulseFunctions().streamIsSuspended(stream) > 0 ? SourceEvent::suspended
                                                                         : SourceEvent::resumed,
                          stream);
    }

    void reportEvent(SourceEvent event, pa_stream* stream)
    {
        if (!stopping && !failed && handlers.onSourceEvent) {
            handlers.onSourceEvent(event, QString::fromUtf8(pulseFunctions().streamGetDeviceName(stream)));
        }
    }

    void cancelDeadline()
    {
        if (deadline) {
            pulseFunctions().threadedMainloopGetApi(loop())->time_free(std::exchange(deadline, nullptr));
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
                throw MicrophoneCaptureError(QString::fromUtf8(pulseFunctions().strError(PA_ERR_TIMEOUT)));
            }
            pulseFunctions().threadedMainloopWait(loop());
        }
    }

    void connect()
    {
        server = SoundServerConnection::acquire();
        if (!pulseFunctions().loaded) {
            throw MicrophoneCaptureError(QStringLiteral("libpulse.so.0 cannot be loaded"));
        }
        pulseFunctions().threadedMainloopLock(loop());
        try {
            deadline = pulseFunctions().contextRttimeNew(
                server->context(), pulseFunctions().rtclockNow() + startDeadline, onDeadline, this);
            openStream();
            cancelDeadline();
            started = true;
        } catch (...) {
            cancelDeadline();
            pulseFunctions().threadedMainloopUnlock(loop());
            throw;
        }
        pulseFunctions().threadedMainloopUnlock(loop());
    }

    void openStream()
    {
        stream = pulseFunctions().streamNew(server->context(), "Dictation", &sampleSpec, nullptr);
        if (!stream) {
            throw MicrophoneCaptureError(server->lastError());
        }
        pulseFunctions().streamSetStateCallback(stream, onStreamState, this);
        pulseFunctions().streamSetReadCallback(stream, onReadable, this);
        pulseFunctions().streamSetMovedCallback(stream, onMoved, this);
        pulseFunctions().streamSetSuspendedCallback(stream, onSuspended, this);
        pa_buffer_attr attributes;
        attributes.maxlength = static_cast<uint32_t>(-1);
        attributes.tlength = static_cast<uint32_t>(-1);
        attributes.prebuf = static_cast<uint32_t>(-1);
        attributes.minreq = static_cast<uint32_t>(-1);
        attributes.fragsize =
            static_cast<uint32_t>(pulseFunctions().usecToBytes(bufferDuration, &sampleSpec));
        if (pulseFunctions().streamConnectRecord(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) <
            0) {
            throw MicrophoneCaptureError(server->lastError());
        }
        waitUntil([this] { return pulseFunctions().streamGetState(stream) == PA_STREAM_READY; },
                  [this] { return !PA_STREAM_IS_GOOD(pulseFunctions().streamGetState(stream)); });
    }

    // Closes the stream; the connection stays for the next recording. With the callbacks cleared under the
    // lock, none of them runs again.
    void teardown()
    {
        if (!server) {
            return;
        }
        pulseFunctions().threadedMainloopLock(loop());
        stopping = true;
        if (stream) {
            pulseFunctions().streamSetStateCallback(stream, nullptr, nullptr);
            pulseFunctions().streamSetReadCallback(stream, nullptr, nullptr);
            pulseFunctions().streamSetMovedCallback(stream, nullptr, nullptr);
            pulseFunctions().streamSetSuspendedCallback(stream, nullptr, nullptr);
            pulseFunctions().streamDisconnect(stream);
            pulseFunctions().streamUnref(std::exchange(stream, nullptr));
        }
        cancelDeadline();
        pulseFunctions().threadedMainloopUnlock(loop());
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
