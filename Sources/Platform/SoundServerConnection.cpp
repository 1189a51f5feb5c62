#include "Platform/SoundServerConnection.h"

#include "Platform/MicrophoneCapture.h"
#include "Platform/PulseFunctions.h"

#include <mutex>

namespace {
// A server that accepts the connection but never answers must not hang the start of a dictation.
constexpr pa_usec_t connectDeadline = 5 * PA_USEC_PER_SEC;

std::mutex keptLock;
std::shared_ptr<SoundServerConnection> kept;

QString errorText(int error)
{
    return QString::fromUtf8(pulseFunctions().strError(error));
}

void signalLoop(pa_context*, void* loop)
{
    pulseFunctions().threadedMainloopSignal(static_cast<pa_threaded_mainloop*>(loop), 0);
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
        pulseFunctions().threadedMainloopSignal(self->loop, 0);
    }

    // Lock held.
    void cancel()
    {
        if (event) {
            pulseFunctions().threadedMainloopGetApi(loop)->time_free(std::exchange(event, nullptr));
        }
    }
};
} // namespace

std::shared_ptr<SoundServerConnection> SoundServerConnection::acquire()
{
    const std::lock_guard lock(keptLock);
    if (kept) {
        pulseFunctions().threadedMainloopLock(kept->m_loop);
        const bool good = kept->isGood();
        pulseFunctions().threadedMainloopUnlock(kept->m_loop);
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
    if (!pulseFunctions().loaded) {
        throw MicrophoneCaptureError(QStringLiteral("libpulse.so.0 cannot be loaded"));
    }
    m_loop = pulseFunctions().threadedMainloopNew();
    if (!m_loop) {
        throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
    }
    pulseFunctions().threadedMainloopSetName(m_loop, "lumo-audio");
    m_context = pulseFunctions().contextNew(pulseFunctions().threadedMainloopGetApi(m_loop), "Lumo");
    if (!m_context) {
        throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
    }
    pulseFunctions().contextSetStateCallback(m_context, signalLoop, m_loop);
    // No autospawn: a dictation must not leave a sound server of its own behind.
    if (pulseFunctions().contextConnect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
        throw MicrophoneCaptureError(lastError());
    }
    pulseFunctions().threadedMainloopLock(m_loop);
    Deadline deadline{m_loop};
    try {
        if (pulseFunctions().threadedMainloopStart(m_loop) < 0) {
            throw MicrophoneCaptureError(errorText(PA_ERR_INTERNAL));
        }
        deadline.event = pulseFunctions().contextRttimeNew(
            m_context, pulseFunctions().rtclockNow() + connectDeadline, &Deadline::onPassed, &deadline);
        while (pulseFunctions().contextGetState(m_context) != PA_CONTEXT_READY) {
            if (!isGood()) {
                throw MicrophoneCaptureError(lastError());
            }
            if (deadline.passed) {
                throw MicrophoneCaptureError(errorText(PA_ERR_TIMEOUT));
            }
            pulseFunctions().threadedMainloopWait(m_loop);
        }
    } catch (...) {
        deadline.cancel();
        pulseFunctions().threadedMainloopUnlock(m_loop);
        throw;
    }
    deadline.cancel();
    pulseFunctions().threadedMainloopUnlock(m_loop);
}

SoundServerConnection::~SoundServerConnection()
{
    if (m_loop) {
        pulseFunctions().threadedMainloopLock(m_loop);
        if (m_context) {
            pulseFunctions().contextSetStateCallback(m_context, nullptr, nullptr);
            pulseFunctions().contextDisconnect(m_context);
        }
        pulseFunctions().threadedMainloopUnlock(m_loop);
        pulseFunctions().threadedMainloopStop(m_loop);
    }
    if (m_context) {
        pulseFunctions().contextUnref(m_context);
    }
    if (m_loop) {
        pulseFunctions().threadedMainloopFree(m_loop);
    }
}

bool SoundServerConnection::isGood() const
{
    return PA_CONTEXT_IS_GOOD(pulseFunctions().contextGetState(m_context));
}

QString SoundServerConnection::lastError() const
{
    return errorText(m_context ? pulseFunctions().contextErrno(m_context) : PA_ERR_INTERNAL);
}
