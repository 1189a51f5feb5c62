#include "Platform/SoundServerConnection.h"

#include "Platform/MicrophoneCapture.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <mutex>

namespace {
// A server that accepts the connection but never answers must not hang the start of a dictation.
constexpr pa_usec_t connectDeadline = 5 * PA_USEC_PER_SEC;

std::mutex keptLock;
std::shared_ptr<SoundServerConnection> kept;

QString errorText(int error)
{
    return QString::fromUtf8(pa_strerror(error));
}

void signalLoop(pa_context*, void* loop)
{
    pa_threaded_mainloop_signal(static_cast<pa_threaded_mainloop*>(loop), 0);
}

// The connect deadline: set on the loop's thread, read by the waiting caller, both with the lock held.
struct Deadline {
    pa_threaded_mainloop* loop = nullptr;
    pa_time_event* event = nullptr;
    bool passed = false;

    static void onPassed(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
    {
        auto* self = static_cast<Deadline*>(userdata);
        self->passed = true;
        pa_threaded_mainloop_signal(self->loop, 0);
    }

    // Lock held.
    void cancel()
    {
        if (event) {
            pa_threaded_mainloop_get_api(loop)->time_free(std::exchange(event, nullptr));
        }
    }
};
} // namespace

std::shared_ptr<SoundServerConnection> SoundServerConnection::acquire()
{
    const std::lock_guard lock(keptLock);
    if (kept) {
        pa_threaded_mainloop_lock(kept->m_loop);
        const bool good = kept->isGood();
        pa_threaded_mainloop_unlock(kept->m_loop);
        if (good) {
            return kept;
        }
        // Gone with the server; a stream still open on it keeps it until that stream ends.
        kept.reset();
    }
    std::shared_ptr<SoundServerConnection> made(new SoundServerConnection);
    made->connect();
    kept = made;
    return made;
}

void SoundServerConnection::connect()
{
    m_loop = pa_threaded_mainloop_new();
    if (!m_loop) {
        throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
    }
    pa_threaded_mainloop_set_name(m_loop, "lumo-audio");
    m_context = pa_context_new(pa_threaded_mainloop_get_api(m_loop), "Lumo");
    if (!m_context) {
        throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
    }
    pa_context_set_state_callback(m_context, signalLoop, m_loop);
    // No autospawn: a dictation must not leave a sound server of its own behind.
    if (pa_context_connect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw MicrophoneCaptureError(lastError());
    }
    pa_threaded_mainloop_lock(m_loop);
    Deadline deadline{m_loop};
    try {
        if (pa_threaded_mainloop_start(m_loop) < 0) {
            throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
        }
        deadline.event = pa_context_rttime_new(m_context, pa_rtclock_now() + connectDeadline,
                                               &Deadline::onPassed, &deadline);
        while (pa_context_get_state(m_context) != PA_CONTEXT_READY) {
            if (!isGood()) {
                throw MicrophoneCaptureError(lastError());
            }
            if (deadline.passed) {
                throw MicrophoneCaptureError(errorText(PA_ERR_TIMEOUT));
            }
            pa_threaded_mainloop_wait(m_loop);
        }
    } catch (...) {
        deadline.cancel();
        pa_threaded_mainloop_unlock(m_loop);
        throw;
    }
    deadline.cancel();
    pa_threaded_mainloop_unlock(m_loop);
}

SoundServerConnection::~SoundServerConnection()
{
    if (m_loop) {
        pa_threaded_mainloop_lock(m_loop);
        if (m_context) {
            pa_context_set_state_callback(m_context, nullptr, nullptr);
            pa_context_disconnect(m_context);
        }
        pa_threaded_mainloop_unlock(m_loop);
        pa_threaded_mainloop_stop(m_loop);
    }
    if (m_context) {
        pa_context_unref(m_context);
    }
    if (m_loop) {
        pa_threaded_mainloop_free(m_loop);
    }
}

bool SoundServerConnection::isGood() const
{
    return PA_CONTEXT_IS_GOOD(pa_context_get_state(m_context));
}

QString SoundServerConnection::lastError() const
{
    return errorText(m_context ? pa_context_errno(m_context) : PA_ERR_INTERNAL);
}
