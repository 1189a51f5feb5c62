#pragma once

#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>

class CurlTransfer;

// One libcurl multi handle run by Qt's event loop: libcurl names the sockets it waits on and the time of its
// next deadline, and socket notifiers and a timer call it back, so every transfer runs on the main thread
// without blocking it. Connections are kept here between transfers (libcurl checks one is alive before it
// reuses it) and closed when the multi goes; the multi knows their sockets, and tells the running transfers
// when one closes. Main thread only.
class CurlMulti : public QObject {
    Q_OBJECT
public:
    explicit CurlMulti(QObject* parent = nullptr);
    ~CurlMulti() override;

    void start(CurlTransfer& transfer);
    // Takes a transfer out, finished or not; an unfinished one's connection is closed.
    void remove(CurlTransfer& transfer);

    // Takes no new transfers; goes, with its kept connections, once the running ones have ended.
    void retire();

    // The socket of this multi's connection whose local end is `local`, port `port`; -1 when there is none.
    int socketAt(const QHostAddress& local, int port) const;

private:
    friend struct CurlMultiCallbacks;

    void act(int socket, int events);
    void collectEnded();
    void goWhenIdle();
    int closeSocket(int socket);

    void* m_multi = nullptr;
    QTimer m_timer;
    QList<CurlTransfer*> m_transfers;
    QSet<int> m_sockets;
    bool m_retired = false;
};
