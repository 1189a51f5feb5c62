#include "BarePulseCapture.h"

#include <pulse/context.h>
#include <pulse/stream.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <QElapsedTimer>

namespace {
struct Capture {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    QElapsedTimer clock;
    std::function<bool(std::size_t)> onBuffer;
    bool enough = false;

    static void signal(pa_context*, void* userdata)
    {
        pa_threaded_mainloop_signal(static_cast<Capture*>(userdata)->loop, 0);
    }

    static void onStreamState(pa_stream*, void* userdata)
    {
        pa_threaded_mainloop_signal(static_cast<Capture*>(userdata)->loop, 0);
    }

    static void onReadable(pa_stream* stream, size_t, void* userdata)
    {
        auto* self = static_cast<Capture*>(userdata);
        const void* data = nullptr;
        size_t bytes = 0;
        while (pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
            self->enough = self->enough || self->onBuffer(bytes);
            pa_stream_drop(stream);
        }
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // Lock held.
    bool record(int limitMs)
    {
        while (pa_context_get_state(context) != PA_CONTEXT_READY) {
            if (!PA_CONTEXT_IS_GOOD(pa_context_get_state(context)) || clock.hasExpired(limitMs)) {
                return false;
            }
            pa_threaded_mainloop_wait(loop);
        }
        static const pa_sample_spec spec{PA_SAMPLE_S16LE, 16000, 1};
        stream = pa_stream_new(context, "bare", &spec, nullptr);
        pa_stream_set_state_callback(stream, onStreamState, this);
        pa_stream_set_read_callback(stream, onReadable, this);
        pa_buffer_attr attributes;
        attributes.maxlength = attributes.tlength = attributes.prebuf = attributes.minreq = uint32_t(-1);
        attributes.fragsize = uint32_t(pa_usec_to_bytes(10000, &spec));
        if (pa_stream_connect_record(stream, nullptr, &attributes, PA_STREAM_ADJUST_LATENCY) < 0) {
            return false;
        }
        while (!enough) {
            if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream)) || clock.hasExpired(limitMs)) {
                return false;
            }
            pa_threaded_mainloop_wait(loop);
        }
        return true;
    }
};
} // namespace

namespace BarePulseCapture {
bool record(const std::function<bool(std::size_t bytes)>& onBuffer, int limitMs)
{
    Capture capture;
    capture.onBuffer = onBuffer;
    capture.clock.start();
    capture.loop = pa_threaded_mainloop_new();
    capture.context = pa_context_new(pa_threaded_mainloop_get_api(capture.loop), "bare");
    pa_context_set_state_callback(capture.context, Capture::signal, &capture);
    pa_context_connect(capture.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr);
    pa_threaded_mainloop_lock(capture.loop);
    pa_threaded_mainloop_start(capture.loop);
    const bool recorded = capture.record(limitMs);
    if (capture.stream) {
        pa_stream_set_read_callback(capture.stream, nullptr, nullptr);
        pa_stream_set_state_callback(capture.stream, nullptr, nullptr);
        pa_stream_disconnect(capture.stream);
        pa_stream_unref(capture.stream);
    }
    pa_context_set_state_callback(capture.context, nullptr, nullptr);
    pa_context_disconnect(capture.context);
    pa_threaded_mainloop_unlock(capture.loop);
    pa_threaded_mainloop_stop(capture.loop);
    pa_context_unref(capture.context);
    pa_threaded_mainloop_free(capture.loop);
    return recorded;
}

double timeToFirstBuffer(int limitMs)
{
    QElapsedTimer clock;
    clock.start();
    double firstBufferAt = -1;
    const bool recorded = record(
        [&](std::size_t) {
            firstBufferAt = double(clock.nsecsElapsed()) / 1e6;
            return true;
        },
        limitMs);
    return recorded ? firstBufferAt : -1;
}
} // namespace BarePulseCapture
