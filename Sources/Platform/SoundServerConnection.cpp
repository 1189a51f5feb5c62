#include "Platform/SoundServerConnection.h"

#include "Platform/MicrophoneCapture.h"
#include "Platform/SharedLibrary.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/rtclock.h>
#include <pulse/thread-mainloop.h>
#include <pulse/timeval.h>

#include <mutex>

namespace {
// libpulse's functions, looked up when the sound server connection is first needed rather than linked: the
// library and its chain (libsndfile and its codecs among it) would otherwise be loaded before every start.
struct ConnectionPulseFunctions {
    bool loaded = false;
    decltype(&pa_context_connect) contextConnect = nullptr;
    decltype(&pa_context_disconnect) contextDisconnect = nullptr;
    decltype(&pa_context_errno) contextErrno = nullptr;
    decltype(&pa_context_get_state) contextGetState = nullptr;
    decltype(&pa_context_new) contextNew = nullptr;
    decltype(&pa_context_rttime_new) contextRttimeNew = nullptr;
    decltype(&pa_context_set_state_callback) contextSetStateCallback = nullptr;
    decltype(&pa_context_unref) contextUnref = nullptr;
    decltype(&pa_rtclock_now) rtclockNow = nullptr;
    decltype(&pa_strerror) strError = nullptr;
    decltype(&pa_threaded_mainloop_free) threadedMainloopFree = nullptr;
    decltype(&pa_threaded_mainloop_get_api) threadedMainloopGetApi = nullptr;
    decltype(&pa_threaded_mainloop_lock) threadedMainloopLock = nullptr;
    decltype(&pa_threaded_mainloop_new) threadedMainloopNew = nullptr;
    decltype(&pa_threaded_mainloop_set_name) threadedMainloopSetName = nullptr;
    decltype(&pa_threaded_mainloop_signal) threadedMainloopSignal = nullptr;
    decltype(&pa_threaded_mainloop_start) threadedMainloopStart = nullptr;
    decltype(&pa_threaded_mainloop_stop) threadedMainloopStop = nullptr;
    decltype(&pa_threaded_mainloop_unlock) threadedMainloopUnlock = nullptr;
    decltype(&pa_threaded_mainloop_wait) threadedMainloopWait = nullptr;
};

const ConnectionPulseFunctions& connectionPulse()
{
    static const ConnectionPulseFunctions functions = [] {
        static SharedLibrary library("libpulse.so.0", "the sound server connection");
        ConnectionPulseFunctions found;
        found.loaded = library.resolve(found.contextConnect, "pa_context_connect") &&
                       library.resolve(found.contextDisconnect, "pa_context_disconnect") &&
                       library.resolve(found.contextErrno, "pa_context_errno") &&
                       library.resolve(found.contextGetState, "pa_context_get_state") &&
                       library.resolve(found.contextNew, "pa_context_new") &&
                       library.resolve(found.contextRttimeNew, "pa_context_rttime_new") &&
                       library.resolve(found.contextSetStateCallback, "pa_context_set_state_callback") &&
                       library.resolve(found.contextUnref, "pa_context_unref") &&
                       library.resolve(found.rtclockNow, "pa_rtclock_now") &&
                       library.resolve(found.strError, "pa_strerror") &&
                       library.resolve(found.threadedMainloopFree, "pa_threaded_mainloop_free") &&
                       library.resolve(found.threadedMainloopGetApi, "pa_threaded_mainloop_get_api") &&
                       library.resolve(found.threadedMainloopLock, "pa_threaded_mainloop_lock") &&
                       library.resolve(found.threadedMainloopNew, "pa_threaded_mainloop_new") &&
                       library.resolve(found.threadedMainloopSetName, "pa_threaded_mainloop_set_name") &&
                       library.resolve(found.threadedMainloopSignal, "pa_threaded_mainloop_signal") &&
                       library.resolve(found.threadedMainloopStart, "pa_threaded_mainloop_start") &&
                       library.resolve(found.threadedMainloopStop, "pa_threaded_mainloop_stop") &&
                       library.resolve(found.threadedMainloopUnlock, "pa_threaded_mainloop_unlock") &&
                       library.resolve(found.threadedMainloopWait, "pa_threaded_mainloop_wait");
        return found;
    }();
    return functions;
}

// A server that accepts the connection but never answers must not hang the start of a dictation.
constexpr pa_usec_t connectDeadline = 5 * PA_USEC_PER_SEC;

std::mutex keptLock;
std::shared_ptr<SoundServerConnection> kept;

QString errorText(int error)
{
    return QString::fromUtf8(connectionPulse().strError(error));
}

void signalLoop(pa_context*, void* loop)
{
    connectionPulse().threadedMainloopSignal(static_cast<pa_threaded_mainloop*>(loop), 0);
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
        connectionPulse().threadedMainloopSignal(self->loop, 0);
    }

    // Lock held.
    void cancel()
    {
        if (event) {
            connectionPulse().threadedMainloopGetApi(loop)->time_free(std::exchange(event, nullptr));
        }
    }
};
} // namespace

std::shared_ptr<SoundServerConnection> SoundServerConnection::acquire()
{
    const std::lock_guard lock(keptLock);
    if (kept) {
        connectionPulse().threadedMainloopLock(kept->m_loop);
        const bool good = kept->isGood();
        connectionPulse().threadedMainloopUnlock(kept->m_loop);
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
    if (!connectionPulse().loaded) {
        throw MicrophoneCaptureError(QStringLiteral("libpulse.so.0 cannot be loaded"));
    }
    m_loop = connectionPulse().threadedMainloopNew();
    if (!m_loop) {
        throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
    }
    connectionPulse().threadedMainloopSetName(m_loop, "lumo-audio");
    m_context = connectionPulse().contextNew(connectionPulse().threadedMainloopGetApi(m_loop), "Lumo");
    if (!m_context) {
        throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
    }
    connectionPulse().contextSetStateCallback(m_context, signalLoop, m_loop);
    // No autospawn: a dictation must not leave a sound server of its own behind.
    if (connectionPulse().contextConnect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw MicrophoneCaptureError(lastError());
    }
    connectionPulse().threadedMainloopLock(m_loop);
    Deadline deadline{m_loop};
    try {
        if (connectionPulse().threadedMainloopStart(m_loop) < 0) {
            throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
        }
        deadline.event = connectionPulse().contextRttimeNew(
            m_context, connectionPulse().rtclockNow() + connectDeadline, &Deadline::onPassed, &deadline);
        while (connectionPulse().contextGetState(m_context) != PA_CONTEXT_READY) {
            if (!isGood()) {
                throw MicrophoneCaptureError(lastError());
            }
            if (deadline.passed) {
                throw MicrophoneCaptureError(errorText(PA_ERR_TIMEOUT));
            }
            connectionPulse().threadedMainloopWait(m_loop);
        }
    } catch (...) {
        deadline.cancel();
        connectionPulse().threadedMainloopUnlock(m_loop);
        throw;
    }
    deadline.cancel();
    connectionPulse().threadedMainloopUnlock(m_loop);
}

SoundServerConnection::~SoundServerConnection()
{
    if (m_loop) {
        connectionPulse().threadedMainloopLock(m_loop);
        if (m_context) {
            connectionPulse().contextSetStateCallback(m_context, nullptr, nullptr);
            connectionPulse().contextDisconnect(m_context);
        }
        connectionPulse().threadedMainloopUnlock(m_loop);
        connectionPulse().threadedMainloopStop(m_loop);
    }
    if (m_context) {
        connectionPulse().contextUnref(m_context);
    }
    if (m_loop) {
        connectionPulse().threadedMainloopFree(m_loop);
    }
}

bool SoundServerConnection::isGood() const
{
    return PA_CONTEXT_IS_GOOD(connectionPulse().contextGetState(m_context));
}

QString SoundServerConnection::lastError() const
{
    return errorText(m_context ? connectionPulse().contextErrno(m_context) : PA_ERR_INTERNAL);
}
