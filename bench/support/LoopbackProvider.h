#pragma once

#include <QList>
#include <QProcess>
#include <QUrl>

// The Python provider stand-in (loopback_provider.py) in a process of its own: an HTTP/1.1 server that
// answers every POST with one transcript and says, per request, when it arrived and when it was answered.
class LoopbackProvider {
public:
    struct Request {
        QString path;
        qint64 bytes = 0;
        // The monotonic clock's nanoseconds: the request line in, the whole body in, the answer written.
        qint64 first = 0;
        qint64 all = 0;
        qint64 answered = 0;

        // What the provider itself took: from the whole request in to the answer out.
        double processingMilliseconds() const { return double(answered - all) / 1e6; }
    };

    explicit LoopbackProvider(const QString& transcript);
    ~LoopbackProvider();
    LoopbackProvider(const LoopbackProvider&) = delete;
    LoopbackProvider& operator=(const LoopbackProvider&) = delete;

    // False when python3 or the script did not start; the reason went to stderr.
    bool isRunning() const { return m_port != 0; }
    QUrl baseUrl() const;

    // The requests answered so far, oldest first.
    const QList<Request>& requests();
    // Spins the event loop until `count` requests were answered; false when `limitMs` passed first.
    bool waitForRequests(qsizetype count, int limitMs);

private:
    void readLines();

    QProcess m_process;
    QByteArray m_pending;
    quint16 m_port = 0;
    QList<Request> m_requests;
};
