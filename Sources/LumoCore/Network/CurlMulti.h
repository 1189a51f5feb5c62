#pragma once

#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <memory>

#include <sys/socket.h>

class CurlTransfer;
struct epoll_event;

// One libcurl multi handle run by Qt's event loop: libcurl names the sockets it waits on and the time of its
// next deadline, and the event loop calls it back, so every transfer runs on the main thread without blocking
// it. The sockets go into one epoll set whose single notifier stays on for as long as the multi lives: a
// socket libcurl starts or stops waiting on costs one system call, where a notifier of its own would be made,
// switched and deleted for every request, each step waking the event loop. The transfers' timeouts, limits on
// silence, share one timer as well, due when the first of them may run out. Connections are kept here between
// transfers (libcurl checks one is alive before it reuses it) and closed when the multi goes; the multi knows
// their sockets, and tells the running transfers when one closes. Main thread only.
class CurlMulti : public QObject {
    Q_OBJECT
public:
    explicit CurlMulti(QObject* parent = nullptr);
    ~CurlMulti() override;

    // Adds the transfer and lets libcurl begin it at once: a request on a kept connection is on its way when
    // this returns.
    void start(CurlTransfer& transfer);
    // Takes a transfer out, finished or not; an unfinished one's connection is closed.
    void remove(CurlTransfer& transfer);

    // Takes no new transfers; goes, with its kept connections, once the running ones have ended.
    void retire();

    // The socket of this multi's connection between these two ends (addresses as text); -1 when there is
    // none.
    int socketBetween(const char* localAddress, int localPort, const char* peerAddress, int peerPort);

private:
    friend struct CurlMultiCallbacks;

    // A connection's socket: its two ends, read once it is connected (a kept connection's ends do not
    // change) and then known as libcurl writes them too, what libcurl waits on it for, and what the epoll
    // set watches it for. A connection that carried a request stays in the set between its requests, so that
    // a request on it costs no change to the set; should it wake while nobody waits on it (the server closed
    // it), it leaves the set, and libcurl finds out when it next uses the connection. One that never carried
    // a request leaves the set whenever libcurl stops waiting on it: libcurl closes a socket it was still
    // connecting without a word to the multi.
    struct Connection {
        int socket = -1;
        sockaddr_storage local{};
        sockaddr_storage peer{};
        bool endsKnown = false;
        QByteArray localText;
        QByteArray peerText;
        bool carriedRequest = false;
        int wanted = 0;    // CURL_POLL_IN, _OUT, _INOUT, or none
        quint32 inSet = 0; // the events the set has it for; 0: not in the set

        bool isBetween(const char* localAddress, int localPort, const char* peerAddress, int peerPort);
    };

    void act(int socket, int events);
    void checkIdleTransfers();
    void actOnReadySockets();
    void watch(int socket, int what, bool marked);
    Connection* connectionOn(int socket);
    void watchConnection(Connection& connection, int what);
    // Adds the socket to the epoll set, or changes what it is watched for when it is in the set already.
    void setInEpoll(int socket, epoll_event& event, bool inSet);
    void goWhenIdle();
    int closeSocket(int socket);

    void* m_multi = nullptr;
    int m_epoll = -1;
    std::unique_ptr<QSocketNotifier> m_ready;
    QTimer m_timer;
    QTimer m_idleCheck;
    QList<CurlTransfer*> m_transfers;
    // A few at most: one per host, and a second while one is being replaced.
    QList<Connection> m_connections;
    // While a transfer is being added: libcurl's "due now" is served right after, not by the timer.
    bool m_adding = false;
    bool m_retired = false;
};
