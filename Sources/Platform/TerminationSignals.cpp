#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace {
int pipeEnds[2] = {-1, -1};
constexpr int handledSignals[] = {SIGTERM, SIGINT, SIGHUP};

void onSignal(int signalNumber)
{
    const auto byte = static_cast<char>(signalNumber);
    // Nothing else is allowed in a signal handler; a full pipe means a quit is already on its way.
    [[maybe_unused]] const auto written = ::write(pipeEnds[1], &byte, 1);
}
} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, pipeEnds) != 0) {
        qFatal("TerminationSignals: socketpair failed");
    }
    m_notifier = new QSocketNotifier(pipeEnds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        while (::read(pipeEnds[0], &byte, 1) == 1) {
            Q_EMIT terminationRequested(byte);
        }
        m_requested = true;
        QCoreApplication::quit();
    });
    struct sigaction action {};
    action.sa_handler = &onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signalNumber : handledSignals) {
        // What the program was started with ignored stays ignored: `nohup lumo` keeps running when its
        // terminal goes, and a shell's background job is not ended by the terminal's Ctrl+C. The session's
        // SIGTERM always ends it.
        struct sigaction previous {};
        ::sigaction(signalNumber, nullptr, &previous);
        if (signalNumber != SIGTERM && previous.sa_handler == SIG_IGN) {
            continue;
        }
        ::sigaction(signalNumber, &action, nullptr);
        m_handled.append(signalNumber);
    }
}

int TerminationSignals::runEventLoop()
{
    return m_requested ? 0 : QCoreApplication::exec();
}

TerminationSignals::~TerminationSignals()
{
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    for (const int signalNumber : m_handled) {
        ::sigaction(signalNumber, &action, nullptr);
    }
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    pipeEnds[0] = pipeEnds[1] = -1;
}
