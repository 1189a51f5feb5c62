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

class QTcpSocket;

// One request as the loopback server received it. Header names are lower-case.
struct RecordedRequest {
    QByteArray method;
    QString path;
    QUrlQuery query;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    QByteArray header(const QByteArray& name) const;
};

// What the server answers to one request.
struct ScriptedResponse {
    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;                // wait before answering
    bool stall = false;             // never answer; the connection stays open
    bool resetAfterRequest = false; // read the whole request, then reset the connection without a word
    bool closeMidBody = false;      // send the headers and half the body, then close the connection
    bool chunked = false;           // send the body with chunked transfer encoding
    bool omitContentLength = false; // no length: the body ends when the connection closes
    int dripBytes = 0;              // send the body in pieces of this many bytes...
    int dripIntervalMs = 0;         // ...this far apart

    static ScriptedResponse json(int status, const QByteArray& body);
};

// An HTTP/1.1 server on 127.0.0.1 that records every request and answers from a script: queued responses
// first, then the handler, then the default response.
class HttpTestServer : public QObject {
    Q_OBJECT
public:
    explicit HttpTestServer(QObject* parent = nullptr);

    QUrl baseUrl() const;
    quint16 port() const { return m_server.serverPort(); }

    void enqueue(ScriptedResponse response);
    void setHandler(std::function<ScriptedResponse(const RecordedRequest&)> handler);
    void setDefaultResponse(ScriptedResponse response) { m_default = std::move(response); }

    const QList<RecordedRequest>& requests() const { return m_requests; }
    // Spins the event loop until `count` requests have arrived or `timeoutMs` passed.
    bool waitForRequests(int count, int timeoutMs = TestWait::limitMs());
    // Open connections right now (a client that aborted closes its connection).
    int openConnections() const;

Q_SIGNALS:
    void requestReceived(const RecordedRequest& request);

private:
    struct Connection;
    void onNewConnection();
    void onReadyRead(QTcpSocket* socket);
    void respond(QPointer<QTcpSocket> socket, const ScriptedResponse& response);
    ScriptedResponse responseFor(const RecordedRequest& request);

    QTcpServer m_server;
    std::deque<ScriptedResponse> m_queue;
    std::function<ScriptedResponse(const RecordedRequest&)> m_handler;
    ScriptedResponse m_default;
    QList<RecordedRequest> m_requests;
};
