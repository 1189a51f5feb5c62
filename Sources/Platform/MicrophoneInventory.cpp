#include "Platform/MicrophoneInventory.h"

#include "Platform/SharedLibrary.h"

#include <pulse/context.h>
#include <pulse/error.h>
#include <pulse/introspect.h>
#include <pulse/mainloop.h>
#include <pulse/rtclock.h>
#include <pulse/timeval.h>

#include <memory>

namespace {
// libpulse's functions, looked up when the microphone check is first needed rather than linked: the library
// and its chain (libsndfile and its codecs among it) would otherwise be loaded before every start.
struct InventoryPulseFunctions {
    bool loaded = false;
    decltype(&pa_context_connect) contextConnect = nullptr;
    decltype(&pa_context_disconnect) contextDisconnect = nullptr;
    decltype(&pa_context_errno) contextErrno = nullptr;
    decltype(&pa_context_get_server_info) contextGetServerInfo = nullptr;
    decltype(&pa_context_get_source_info_by_name) contextGetSourceInfoByName = nullptr;
    decltype(&pa_context_get_state) contextGetState = nullptr;
    decltype(&pa_context_new) contextNew = nullptr;
    decltype(&pa_context_rttime_new) contextRttimeNew = nullptr;
    decltype(&pa_context_unref) contextUnref = nullptr;
    decltype(&pa_mainloop_free) mainloopFree = nullptr;
    decltype(&pa_mainloop_get_api) mainloopGetApi = nullptr;
    decltype(&pa_mainloop_iterate) mainloopIterate = nullptr;
    decltype(&pa_mainloop_new) mainloopNew = nullptr;
    decltype(&pa_operation_unref) operationUnref = nullptr;
    decltype(&pa_rtclock_now) rtclockNow = nullptr;
    decltype(&pa_strerror) strError = nullptr;
};

const InventoryPulseFunctions& inventoryPulse()
{
    static const InventoryPulseFunctions functions = [] {
        static SharedLibrary library("libpulse.so.0", "the microphone check");
        InventoryPulseFunctions found;
        found.loaded =
            library.resolve(found.contextConnect, "pa_context_connect") &&
            library.resolve(found.contextDisconnect, "pa_context_disconnect") &&
            library.resolve(found.contextErrno, "pa_context_errno") &&
            library.resolve(found.contextGetServerInfo, "pa_context_get_server_info") &&
            library.resolve(found.contextGetSourceInfoByName, "pa_context_get_source_info_by_name") &&
            library.resolve(found.contextGetState, "pa_context_get_state") &&
            library.resolve(found.contextNew, "pa_context_new") &&
            library.resolve(found.contextRttimeNew, "pa_context_rttime_new") &&
            library.resolve(found.contextUnref, "pa_context_unref") &&
            library.resolve(found.mainloopFree, "pa_mainloop_free") &&
            library.resolve(found.mainloopGetApi, "pa_mainloop_get_api") &&
            library.resolve(found.mainloopIterate, "pa_mainloop_iterate") &&
            library.resolve(found.mainloopNew, "pa_mainloop_new") &&
            library.resolve(found.operationUnref, "pa_operation_unref") &&
            library.resolve(found.rtclockNow, "pa_rtclock_now") &&
            library.resolve(found.strError, "pa_strerror");
        return found;
    }();
    return functions;
}

// A server that accepts the connection but does not answer must not hold up start-up or a reload for long.
constexpr pa_usec_t answerDeadline = PA_USEC_PER_SEC;

// One question-and-answer exchange with the server on a private, non-threaded main loop.
class Query {
public:
    Query()
        : m_loop(inventoryPulse().mainloopNew(), inventoryPulse().mainloopFree)
    {
        m_context = inventoryPulse().contextNew(inventoryPulse().mainloopGetApi(m_loop.get()),
                                                "Lumo microphone check");
        inventoryPulse().contextRttimeNew(m_context, inventoryPulse().rtclockNow() + answerDeadline,
                                          &Query::onDeadline, this);
    }
    ~Query()
    {
        inventoryPulse().contextDisconnect(m_context);
        inventoryPulse().contextUnref(m_context);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    MicrophoneStatus run()
    {
        if (inventoryPulse().contextConnect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return unavailable(serverProblem());
        }
        if (!waitUntil([this] { return inventoryPulse().contextGetState(m_context) == PA_CONTEXT_READY; })) {
            return unavailable(serverProblem());
        }
        inventoryPulse().operationUnref(
            inventoryPulse().contextGetServerInfo(m_context, &Query::onServerInfo, this));
        if (!waitUntil([this] { return m_haveServerInfo; })) {
            return unavailable(serverProblem());
        }
        if (m_defaultSource.isEmpty()) {
            return unavailable(QStringLiteral("The sound server offers no input source."));
        }
        const QByteArray name = m_defaultSource.toUtf8();
        inventoryPulse().operationUnref(
            inventoryPulse().contextGetSourceInfoByName(m_context, name.constData(), &Query::onSource, this));
        if (!waitUntil([this] { return m_haveSource; })) {
            return unavailable(serverProblem());
        }
        return m_result;
    }

private:
    template <typename Done> bool waitUntil(Done done)
    {
        while (!done()) {
            const pa_context_state_t state = inventoryPulse().contextGetState(m_context);
            if (m_timedOut || state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED ||
                inventoryPulse().mainloopIterate(m_loop.get(), 1, nullptr) < 0) {
                return false;
            }
        }
        return true;
    }

    QString serverProblem() const
    {
        const QString reason =
            m_timedOut
                ? QString::fromUtf8(inventoryPulse().strError(PA_ERR_TIMEOUT))
                : QString::fromUtf8(inventoryPulse().strError(inventoryPulse().contextErrno(m_context)));
        return QStringLiteral("The sound server could not be asked for a microphone: %1.").arg(reason);
    }

    MicrophoneStatus unavailable(QString problem) const
    {
        MicrophoneStatus status;
        status.unanswered = m_timedOut;
        status.problem = std::move(problem);
        return status;
    }

    static void onDeadline(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* userdata)
    {
        static_cast<Query*>(userdata)->m_timedOut = true;
    }

    static void onServerInfo(pa_context*, const pa_server_info* info, void* userdata)
    {
        auto* self = static_cast<Query*>(userdata);
        if (info && info->default_source_name) {
            self->m_defaultSource = QString::fromUtf8(info->default_source_name);
        }
        self->m_haveServerInfo = true;
    }

    static void onSource(pa_context*, const pa_source_info* info, int eol, void* userdata)
    {
        auto* self = static_cast<Query*>(userdata);
        if (eol != 0) {
            if (!self->m_result.available && self->m_result.problem.isEmpty()) {
                self->m_result =
                    self->unavailable(QStringLiteral("The sound server's default input source is gone."));
            }
            self->m_haveSource = true;
            return;
        }
        if (info->monitor_of_sink != PA_INVALID_INDEX) {
            // The monitor of an output is what a server falls back to when no microphone is plugged in.
            self->m_result = self->unavailable(
                QStringLiteral("The sound server offers no microphone, only the sound of an output."));
            return;
        }
        self->m_result.available = true;
        self->m_result.name = QString::fromUtf8(info->description ? info->description : info->name);
    }

    std::unique_ptr<pa_mainloop, decltype(&pa_mainloop_free)> m_loop;
    pa_context* m_context = nullptr;
    bool m_timedOut = false;
    bool m_haveServerInfo = false;
    bool m_haveSource = false;
    QString m_defaultSource;
    MicrophoneStatus m_result;
};
} // namespace

QString MicrophoneStatus::permission() const
{
    if (available) {
        return QStringLiteral("authorized");
    }
    return unanswered ? QStringLiteral("unknown") : QStringLiteral("denied");
}

MicrophoneStatus MicrophoneInventory::defaultInput()
{
    if (!inventoryPulse().loaded) {
        MicrophoneStatus status;
        status.problem = QStringLiteral("The sound server could not be asked for a microphone: libpulse.so.0 "
                                        "cannot be loaded.");
        return status;
    }
    return Query().run();
}
