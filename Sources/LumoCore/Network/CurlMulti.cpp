#include "Network/CurlMulti.h"

#include "Network/CurlFunctions.h"
#include "Network/CurlTransfer.h"

#include <QPointer>

#include <array>
#include <chrono>
#include <coroutine>
#include <cstring>
#include <optional>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <unistd.h>

namespace {
// The port and address bytes of a socket address; empty for a family other than IPv4 and IPv6.
std::pair<int, QByteArrayView> portAndAddress(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(address);
        return {ntohs(v4.sin_port), QByteArrayView(reinterpret_cast<const char*>(&v4.sin_addr), 4)};
    }
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        return {ntohs(v6.sin6_port), QByteArrayView(reinterpret_cast<const char*>(&v6.sin6_addr), 16)};
    }
    return {0, {}};
}

// Whether `address` is the address written as `text` (as libcurl writes them) with port `port`.
bool isAt(const sockaddr_storage& address, const char* text, int port)
{
    const auto [boundPort, bytes] = portAndAddress(address);
    std::array<char, 16> parsed{};
    return boundPort == port && !bytes.isEmpty() && inet_pton(address.ss_family, text, parsed.data()) == 1 &&
           bytes == QByteArrayView(parsed.data(), bytes.size());
}

bool wantsIn(int what)
{
    return what == CURL_POLL_IN || what == CURL_POLL_INOUT;
}

bool wantsOut(int what)
{
    return what == CURL_POLL_OUT || what == CURL_POLL_INOUT;
}

// What libcurl is told of a socket it waits on for `what`. An error or a hang-up, which the set reports
// whatever was asked, wakes libcurl for what it waits for, so that it reads or writes and meets the failure.
int curlEvents(uint32_t events, int what)
{
    const bool broken = (events & (EPOLLERR | EPOLLHUP)) != 0;
    return (wantsIn(what) && (broken || (events & EPOLLIN)) ? CURL_CSELECT_IN : 0) |
           (wantsOut(what) && (broken || (events & EPOLLOUT)) ? CURL_CSELECT_OUT : 0);
}
} // namespace

struct CurlMultiCallbacks {
    static int socket(CURL*, curl_socket_t socket, int what, void* multi, void* marked)
    {
        static_cast<CurlMulti*>(multi)->watch(socket, what, marked != nullptr);
        return 0;
    }

    // Every socket of a connection: libcurl keeps these two callbacks with the connection, so they name the
    // multi, which holds the connection for as long as it lives, never a transfer.
    static int socketOpened(void* multi, curl_socket_t socket, curlsocktype)
    {
        auto* self = static_cast<CurlMulti*>(multi);
        CurlMulti::Connection connection;
        connection.socket = socket;
        // A descriptor number seen before, closed while it was still connecting: it starts afresh.
        if (CurlMulti::Connection* earlier = self->connectionOn(socket)) {
            *earlier = connection;
        } else {
            self->m_connections.append(connection);
        }
        return CURL_SOCKOPT_OK;
    }

    static int socketClosing(void* multi, curl_socket_t socket)
    {
        return static_cast<CurlMulti*>(multi)->closeSocket(socket);
    }

    static int timer(CURLM*, long milliseconds, void* multi)
    {
        auto* self = static_cast<CurlMulti*>(multi);
        if (milliseconds < 0) {
            self->m_timer.stop();
        } else if (milliseconds > 0 || !self->m_adding) {
            // libcurl must not be called from here: a deadline due now is served on the next turn of the
            // loop, or, while a transfer is being added, by start() right after.
            self->m_timer.start(int(std::min<long>(milliseconds, std::numeric_limits<int>::max())));
        }
        return 0;
    }
};

CurlMulti::CurlMulti(QObject* parent)
    : QObject(parent)
    , m_multi(curlFunctions().multiInit())
    , m_epoll(epoll_create1(EPOLL_CLOEXEC))
{
    const CurlFunctions& curl = curlFunctions();
    if (!m_multi || m_epoll < 0) {
        qFatal("libcurl cannot make a multi handle, or the system an epoll set");
    }
    m_ready = std::make_unique<QSocketNotifier>(m_epoll, QSocketNotifier::Read);
    connect(m_ready.get(), &QSocketNotifier::activated, this, &CurlMulti::actOnReadySockets);
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
    // Precise: Qt's default may fire a timeout up to 5 % early.
    m_idleCheck.setSingleShot(true);
    m_idleCheck.setTimerType(Qt::PreciseTimer);
    connect(&m_idleCheck, &QTimer::timeout, this, &CurlMulti::checkIdleTransfers);
    curl.multiSetopt(m_multi, CURLMOPT_SOCKETFUNCTION, &CurlMultiCallbacks::socket);
    curl.multiSetopt(m_multi, CURLMOPT_SOCKETDATA, this);
    curl.multiSetopt(m_multi, CURLMOPT_TIMERFUNCTION, &CurlMultiCallbacks::timer);
    curl.multiSetopt(m_multi, CURLMOPT_TIMERDATA, this);
}

CurlMulti::~CurlMulti()
{
    const CurlFunctions& curl = curlFunctions();
    for (CurlTransfer* transfer : std::exchange(m_transfers, {})) {
        curl.multiRemoveHandle(m_multi, transfer->handle());
        transfer->abandoned();
    }
    curl.multiSetopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl.multiSetopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    curl.multiCleanup(m_multi);
    m_ready.reset();
    ::close(m_epoll);
}

void CurlMulti::start(CurlTransfer& transfer)
{
    Q_ASSERT(!m_retired);
    const CurlFunctions& curl = curlFunctions();
    curl.easySetopt(transfer.handle(), CURLOPT_SOCKOPTFUNCTION, &CurlMultiCallbacks::socketOpened);
    curl.easySetopt(transfer.handle(), CURLOPT_SOCKOPTDATA, this);
    curl.easySetopt(transfer.handle(), CURLOPT_CLOSESOCKETFUNCTION, &CurlMultiCallbacks::socketClosing);
    curl.easySetopt(transfer.handle(), CURLOPT_CLOSESOCKETDATA, this);
    m_transfers.append(&transfer);
    transfer.started(*this);
    const std::chrono::milliseconds timeout =
        std::max(transfer.idleTimeLeft(), std::chrono::milliseconds::zero());
    if (!m_idleCheck.isActive() || m_idleCheck.remainingTimeAsDuration() > timeout) {
        m_idleCheck.start(timeout);
    }
    m_adding = true;
    const CURLMcode added = curl.multiAddHandle(m_multi, transfer.handle());
    m_adding = false;
    if (added != CURLM_OK) {
        m_transfers.removeOne(&transfer);
        transfer.ended(CURLE_FAILED_INIT);
        return;
    }
    // What libcurl asked to do now: connect, or send the request on a kept connection.
    act(CURL_SOCKET_TIMEOUT, 0);
}

void CurlMulti::remove(CurlTransfer& transfer)
{
    if (!m_transfers.removeOne(&transfer)) {
        return;
    }
    curlFunctions().multiRemoveHandle(m_multi, transfer.handle());
    transfer.m_multi = nullptr;
    goWhenIdle();
}

bool CurlMulti::Connection::isBetween(const char* localAddress, int localPort, const char* peerAddress,
                                      int peerPort)
{
    if (!endsKnown) {
        socklen_t localLength = sizeof local;
        socklen_t peerLength = sizeof peer;
        endsKnown = getsockname(socket, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
                    getpeername(socket, reinterpret_cast<sockaddr*>(&peer), &peerLength) == 0;
    }
    if (!endsKnown || portAndAddress(local).first != localPort || portAndAddress(peer).first != peerPort) {
        return false;
    }
    // libcurl writes a connection's addresses the same way each time: compared as text once they matched.
    if (localText == localAddress && peerText == peerAddress) {
        return true;
    }
    if (!isAt(local, localAddress, localPort) || !isAt(peer, peerAddress, peerPort)) {
        return false;
    }
    localText = localAddress;
    peerText = peerAddress;
    return true;
}

int CurlMulti::socketBetween(const char* localAddress, int localPort, const char* peerAddress, int peerPort)
{
    for (Connection& connection : m_connections) {
        if (connection.isBetween(localAddress, localPort, peerAddress, peerPort)) {
            connection.carriedRequest = true;
            return connection.socket;
        }
    }
    return -1;
}

CurlMulti::Connection* CurlMulti::connectionOn(int socket)
{
    for (Connection& connection : m_connections) {
        if (connection.socket == socket) {
            return &connection;
        }
    }
    return nullptr;
}

void CurlMulti::watch(int socket, int what, bool marked)
{
    if (Connection* connection = connectionOn(socket)) {
        watchConnection(*connection, what);
        return;
    }
    // A socket of libcurl's own (a name look-up's), which it may close without telling: in the set only while
    // libcurl waits on it. libcurl forgets its mark when it stops waiting, so the next wait adds it again.
    if (what == CURL_POLL_REMOVE) {
        epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
        return;
    }
    epoll_event event{};
    event.events = (wantsIn(what) ? quint32(EPOLLIN) : 0U) | (wantsOut(what) ? quint32(EPOLLOUT) : 0U);
    // The socket and what libcurl waits for, so that a wake-up is told as libcurl asked for it.
    event.data.u64 = quint64(quint32(socket)) | quint64(quint32(what)) << 32;
    if (!marked) {
        curlFunctions().multiAssign(m_multi, socket, this);
    }
    setInEpoll(socket, event, marked);
}

void CurlMulti::watchConnection(Connection& connection, int what)
{
    connection.wanted = what == CURL_POLL_REMOVE ? CURL_POLL_NONE : what;
    if (connection.wanted == CURL_POLL_NONE) {
        if (!connection.carriedRequest && connection.inSet != 0) {
            epoll_ctl(m_epoll, EPOLL_CTL_DEL, connection.socket, nullptr);
            connection.inSet = 0;
        }
        return;
    }
    epoll_event event{};
    event.events = (wantsIn(what) ? quint32(EPOLLIN) : 0U) | (wantsOut(what) ? quint32(EPOLLOUT) : 0U);
    event.data.u64 = quint64(quint32(connection.socket));
    // Only a connection that carried a request is closed through the multi for certain; any other is told to
    // the set each time.
    if (event.events != connection.inSet || !connection.carriedRequest) {
        setInEpoll(connection.socket, event, connection.inSet != 0);
        connection.inSet = event.events;
    }
}

void CurlMulti::setInEpoll(int socket, epoll_event& event, bool inSet)
{
    if (epoll_ctl(m_epoll, inSet ? EPOLL_CTL_MOD : EPOLL_CTL_ADD, socket, &event) != 0) {
        // The set and the record disagree: the descriptor was closed, and opened again, unseen.
        epoll_ctl(m_epoll, inSet ? EPOLL_CTL_ADD : EPOLL_CTL_MOD, socket, &event);
    }
}

int CurlMulti::closeSocket(int socket)
{
    for (CurlTransfer* transfer : std::as_const(m_transfers)) {
        transfer->connectionClosing(socket);
    }
    // Closing it takes it out of the set.
    m_connections.removeIf([socket](const Connection& connection) { return connection.socket == socket; });
    return ::close(socket);
}

void CurlMulti::retire()
{
    m_retired = true;
    goWhenIdle();
}

void CurlMulti::checkIdleTransfers()
{
    QList<CurlTransfer*> silent;
    std::optional<std::chrono::milliseconds> next;
    for (CurlTransfer* transfer : std::as_const(m_transfers)) {
        const std::chrono::milliseconds left = transfer->idleTimeLeft();
        if (left <= std::chrono::milliseconds::zero()) {
            silent.append(transfer);
        } else {
            next = std::min(next.value_or(left), left);
        }
    }
    if (next) {
        m_idleCheck.start(*next);
    }
    // Each stops its transfer, which leaves this multi; their callers go on later.
    for (CurlTransfer* transfer : std::as_const(silent)) {
        if (transfer->onIdle) {
            transfer->onIdle();
        }
    }
}

void CurlMulti::actOnReadySockets()
{
    std::array<epoll_event, 16> ready{};
    const int count = epoll_wait(m_epoll, ready.data(), int(ready.size()), 0);
    // Each action may end transfers whose callers then run: this multi is looked at again after each.
    const QPointer<CurlMulti> self(this);
    for (int i = 0; i < count && self; ++i) {
        const auto socket = int(quint32(ready[i].data.u64));
        auto what = int(ready[i].data.u64 >> 32);
        if (Connection* connection = connectionOn(socket)) {
            what = connection->wanted;
            if (what == CURL_POLL_NONE) {
                epoll_ctl(m_epoll, EPOLL_CTL_DEL, socket, nullptr);
                connection->inSet = 0;
                continue;
            }
        }
        act(socket, curlEvents(ready[i].events, what));
    }
}

void CurlMulti::act(int socket, int events)
{
    const CurlFunctions& curl = curlFunctions();
    int running = 0;
    curl.multiSocketAction(m_multi, socket, events, &running);
    // The callers of the transfers that ended go on once libcurl and this multi are done with them: they may
    // start other requests here, or drop this multi.
    QList<std::coroutine_handle<>> callers;
    int left = 0;
    while (CURLMsg* message = curl.multiInfoRead(m_multi, &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        // The message is gone once its handle is removed: read it first.
        CURL* handle = message->easy_handle;
        const CURLcode result = message->data.result;
        CurlTransfer* transfer = nullptr;
        curl.easyGetinfo(handle, CURLINFO_PRIVATE, &transfer);
        curl.multiRemoveHandle(m_multi, handle);
        m_transfers.removeOne(transfer);
        transfer->ended(result);
        if (const std::coroutine_handle<> caller = transfer->takeCaller()) {
            callers.append(caller);
        }
    }
    goWhenIdle();
    for (const std::coroutine_handle<> caller : std::as_const(callers)) {
        caller.resume();
    }
}

void CurlMulti::goWhenIdle()
{
    if (m_retired && m_transfers.isEmpty()) {
        deleteLater();
    }
}
