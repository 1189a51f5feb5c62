#include "Network/CurlMulti.h"

#include "Network/CurlFunctions.h"
#include "Network/CurlTransfer.h"

#include <QSocketNotifier>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {
// The notifiers of one socket that libcurl waits on, enabled for what it waits for.
class SocketWatch : public QObject {
public:
    SocketWatch(curl_socket_t socket, QObject* parent, const std::function<void(int events)>& act)
        : QObject(parent)
        , m_read(socket, QSocketNotifier::Read, this)
        , m_write(socket, QSocketNotifier::Write, this)
    {
        connect(&m_read, &QSocketNotifier::activated, this, [act] { act(CURL_CSELECT_IN); });
        connect(&m_write, &QSocketNotifier::activated, this, [act] { act(CURL_CSELECT_OUT); });
    }

    void want(int what)
    {
        m_read.setEnabled(what == CURL_POLL_IN || what == CURL_POLL_INOUT);
        m_write.setEnabled(what == CURL_POLL_OUT || what == CURL_POLL_INOUT);
    }

    // libcurl is done with the socket and closes it: the watch goes on the next turn of the loop, as it may
    // be the one whose notifier called libcurl.
    void end()
    {
        m_read.setEnabled(false);
        m_write.setEnabled(false);
        deleteLater();
    }

private:
    QSocketNotifier m_read;
    QSocketNotifier m_write;
};
} // namespace

struct CurlMultiCallbacks {
    static int socket(CURL*, curl_socket_t socket, int what, void* multi, void* watch)
    {
        auto* self = static_cast<CurlMulti*>(multi);
        auto* existing = static_cast<SocketWatch*>(watch);
        if (what == CURL_POLL_REMOVE) {
            if (existing) {
                existing->end();
            }
            return 0;
        }
        if (!existing) {
            existing =
                new SocketWatch(socket, self, [self, socket](int events) { self->act(socket, events); });
            curlFunctions().multiAssign(self->m_multi, socket, existing);
        }
        existing->want(what);
        return 0;
    }

    // Every socket of a connection: libcurl keeps these two callbacks with the connection, so they name the
    // multi, which holds the connection for as long as it lives, never a transfer.
    static int socketOpened(void* multi, curl_socket_t socket, curlsocktype)
    {
        static_cast<CurlMulti*>(multi)->m_sockets.insert(socket);
        return CURL_SOCKOPT_OK;
    }

    static int socketClosing(void* multi, curl_socket_t socket)
    {
        return static_cast<CurlMulti*>(multi)->closeSocket(socket);
    }

    static int timer(CURLM*, long milliseconds, void* multi)
    {
        QTimer& timer = static_cast<CurlMulti*>(multi)->m_timer;
        if (milliseconds < 0) {
            timer.stop();
        } else {
            // libcurl must not be called from here: a deadline due now is served on the next turn of the
            // loop.
            timer.start(int(std::min<long>(milliseconds, std::numeric_limits<int>::max())));
        }
        return 0;
    }
};

CurlMulti::CurlMulti(QObject* parent)
    : QObject(parent)
    , m_multi(curlFunctions().multiInit())
{
    const CurlFunctions& curl = curlFunctions();
    if (!m_multi) {
        qFatal("libcurl cannot make a multi handle");
    }
    m_timer.setSingleShot(true);
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, [this] { act(CURL_SOCKET_TIMEOUT, 0); });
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
    // The watches go with this object; libcurl need not report the sockets it closes now.
    curl.multiSetopt(m_multi, CURLMOPT_SOCKETFUNCTION, nullptr);
    curl.multiSetopt(m_multi, CURLMOPT_TIMERFUNCTION, nullptr);
    curl.multiCleanup(m_multi);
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
    if (const CURLMcode added = curlFunctions().multiAddHandle(m_multi, transfer.handle());
        added != CURLM_OK) {
        m_transfers.removeOne(&transfer);
        transfer.ended(CURLE_FAILED_INIT);
    }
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

int CurlMulti::socketAt(const QHostAddress& local, int port) const
{
    for (const int socket : m_sockets) {
        sockaddr_storage address{};
        socklen_t length = sizeof address;
        if (getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
            continue;
        }
        QHostAddress bound;
        bound.setAddress(reinterpret_cast<const sockaddr*>(&address));
        const quint16 boundPort =
            ntohs(address.ss_family == AF_INET6 ? reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port
                                                : reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
        if (boundPort == port && bound.isEqual(local, QHostAddress::TolerantConversion)) {
            return socket;
        }
    }
    return -1;
}

int CurlMulti::closeSocket(int socket)
{
    for (CurlTransfer* transfer : std::as_const(m_transfers)) {
        transfer->connectionClosing(socket);
    }
    m_sockets.remove(socket);
    return ::close(socket);
}

void CurlMulti::retire()
{
    m_retired = true;
    goWhenIdle();
}

void CurlMulti::act(int socket, int events)
{
    int running = 0;
    curlFunctions().multiSocketAction(m_multi, socket, events, &running);
    collectEnded();
}

void CurlMulti::collectEnded()
{
    const CurlFunctions& curl = curlFunctions();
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
    }
    goWhenIdle();
}

void CurlMulti::goWhenIdle()
{
    if (m_retired && m_transfers.isEmpty()) {
        deleteLater();
    }
}
