#pragma once

#include <QByteArray>
#include <QUrl>

#include <sys/types.h>

// A loopback HTTP/1.1 sink for benchmarks: it reads each request into one fixed buffer, discards the body
// and answers 200 with a fixed JSON body, keeping the connection open. It keeps nothing and allocates
// nothing per request, so what it costs is the same small amount for every request, and it runs in a child
// process of its own so that none of its work lands on the measured process.
//
// Make it before anything starts a thread (before the QCoreApplication): the child is forked.
class LeanHttpServer {
public:
    explicit LeanHttpServer(const QByteArray& responseBody);
    ~LeanHttpServer();
    LeanHttpServer(const LeanHttpServer&) = delete;
    LeanHttpServer& operator=(const LeanHttpServer&) = delete;

    // False when the child could not listen; the reason went to stderr.
    bool isRunning() const { return m_port != 0; }
    QUrl baseUrl() const;

private:
    pid_t m_child = 0;
    quint16 m_port = 0;
};
