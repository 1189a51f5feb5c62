#pragma once

#include "TestWait.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QTcpServer>
#include <QUrl>
#include <QUrlQuery>

#include <deque>
#include <functional>
#include <memory>

class QSslConfiguration;
class QTcpSocket;

// One request as the loopback server received it. Header names are lower-case.
struct RecordedRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int connection = 0; // which connection it came on, counted from 1 in the order they were accepted

    QByteArray header(const QByteArray& name) const;
};

// What the server answers to one request.
struct ScriptedResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;                // wait before answering
    bool stall = false;             // never answer; the connection stays open
    bool held = false;              // answer only when the test lets go (HttpTestServer::releaseHeld)
    bool resetAfterRequest = false; // read the whole request, then reset the connection without a word
    // Read the whole request, then close the connection cleanly without a word (a FIN, after TLS's
    // close_notify): a server whose time-out for kept connections runs out as the next request arrives.
    bool closeAfterRequest = false;
    // Send the headers and half the body, then close the connection: without a length, which ends such a body
    // there, or chunked, whose last chunk then never comes.
    bool closeMidBody = false;
    bool chunked = false;           // send the body with chunked transfer encoding
    bool omitContentLength = false; // no length: the body ends when the connection closes
    int dripBytes = 0;              // send the body in pieces of this many bytes...
    int dripIntervalMs = 0;         // ...this far apart
    // Send the body over and over without end (chunked, or without a length), only as fast as the client
    // reads. A client that never stops reading gets 256 MiB, then silence on the open connection, so that it
    // fails its test rather than the machine.
    bool endless = false;
    QList<int> interimStatuses{}; // interim answers (1xx) sent before this one, in order
    QByteArray afterAnswer{};     // bytes sent right behind the answer, with it
    // Sent instead of an answer, exactly as given, and then the connection closes: a status line cut short,
    // headers without end, a broken chunk, something that is not HTTP at all.
    QByteArray rawAnswer{};
    // Keep the connection open for the next request, as providers do, instead of closing it after the
    // answer; close it after this many milliseconds without a request (-1: never).
    bool keepConnection = false;
    int closeKeptAfterMs = -1;

    static ScriptedResponse json(int status, const QByteArray& body);
};

// An HTTP/1.1 server on 127.0.0.1 that records every request and answers from a script: queued responses
// first, then the handler, then the default response. Plain, or over TLS with the given configuration (its
// certificate and key; see TestCertificates).
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    explicit HttpTestServer(QObject* parent = nullptr);
    explicit HttpTestServer(const QSslConfiguration& tls, QObject* parent = nullptr);
    ~HttpTestServer() override;

    QUrl baseUrl() const;
    quint16 port() const;

    void enqueue(ScriptedResponse response);
    void setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler);
    void setDefaultResponse(ScriptedResponse response) { m_default = std::move(response); }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    // Spins the event loop until `count` requests have arrived or `timeoutMs` passed.
    bool waitForRequests(int count, int timeoutMs = TestWait::limitMs());
    // Open connections right now (a client that aborted closes its connection).
    int openConnections() const;
    // Connections accepted so far.
    int acceptedConnections() const { return m_accepted; }
    // Answers every request held so far (ScriptedResponse::held), oldest first.
    void releaseHeld();

Q_SIGNALS:
    void requestReceived(const RecordedRequest& request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QPointer<QTcpSocket> socket, const ScriptedResponse& response);
    ScriptedResponse responseFor(const RecordedRequest& request);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    int m_accepted = 0;
    std::deque<ScriptedResponse> m_queue;
    std::function<ScriptedResponse(const RecordedRequest&)> m_handler;
    ScriptedResponse m_default;
    QList<RecordedRequest> m_requests;
    QList<QPair<QPointer<QTcpSocket>, ScriptedResponse>> m_held;
};
