#include "Platform/MicrophoneInventory.h"

#include "Platform/PulseFunctions.h"

#include <memory>

namespace {
// A server that accepts the connection but does not answer must not hold up start-up or a reload for long.
constexpr pa_usec_t answerDeadline = PA_USEC_PER_SEC;

// One question-and-answer exchange with the server on a private, non-threaded main loop.
class Query {
public:
    Query()
        : m_loop(pulseFunctions().mainloopNew(), pulseFunctions().mainloopFree)
    {
        m_context = pulseFunctions().contextNew(pulseFunctions().mainloopGetApi(m_loop.get()),
                                                "Lumo microphone check");
        pulseFunctions().contextRttimeNew(m_context, pulseFunctions().rtclockNow() + answerDeadline,
                                          &Query::onDeadline, this);
    }
    ~Query()
    {
        pulseFunctions().contextDisconnect(m_context);
        pulseFunctions().contextUnref(m_context);
    }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    MicrophoneStatus run()
    {
        if (pulseFunctions().contextConnect(m_context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
            return unavailable(serverProblem());
        }
        if (!waitUntil([this] { return pulseFunctions().contextGetState(m_context) == PA_CONTEXT_READY; })) {
            return unavailable(serverProblem());
        }
        pulseFunctions().operationUnref(
            pulseFunctions().contextGetServerInfo(m_context, &Query::onServerInfo, this));
        if (!waitUntil([this] { return m_haveServerInfo; })) {
            return unavailable(serverProblem());
        }
        if (m_defaultSource.isEmpty()) {
            return unavailable(QStringLiteral("The sound server offers no input source."));
        }
        const QByteArray name = m_defaultSource.toUtf8();
        pulseFunctions().operationUnref(
            pulseFunctions().contextGetSourceInfoByName(m_context, name.constData(), &Query::onSource, this));
        if (!waitUntil([this] { return m_haveSource; })) {
            return unavailable(serverProblem());
        }
        return m_result;
    }

private:
    template <typename Done> bool waitUntil(Done done)
    {
        while (!done()) {
            const pa_context_state_t state = pulseFunctions().contextGetState(m_context);
            if (m_timedOut || state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED ||
                pulseFunctions().mainloopIterate(m_loop.get(), 1, nullptr) < 0) {
                return false;
            }
        }
        return true;
    }

    QString serverProblem() const
    {
        const QString reason =
            m_timedOut
                ? QString::fromUtf8(pulseFunctions().strError(PA_ERR_TIMEOUT))
                : QString::fromUtf8(pulseFunctions().strError(pulseFunctions().contextErrno(m_context)));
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
    if (!pulseFunctions().loaded) {
        MicrophoneStatus status;
        status.problem = QStringLiteral("The sound server could not be asked for a microphone: libpulse.so.0 "
                                        "cannot be loaded.");
        return status;
    }
    return Query().run();
}
