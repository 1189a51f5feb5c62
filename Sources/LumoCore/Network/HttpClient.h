#pragma once

#include "AnswerLimits.h"
#include "Foundation/CancellationToken.h"
#include "Network/TransportError.h"

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class HttpSession;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP request. `timeout` is the longest wait for further data (connecting, sending, the first byte of
// the reply, each later piece); `totalTimeout`, when set, bounds the whole exchange including redirects.
// `maximumBodyBytes` is the most of a response body that is read, whatever its status.
struct HttpRequest {
    enum class Redirects {
        sameOrigin, // followed only to the same scheme, host and port
        // Followed to any host too, never from https to plain http, and without this request's headers: for
        // a public file whose host sends it on to another (a download from a content network).
        anyOriginWithoutHeaders,
    };

    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds timeout{60000};
    std::optional<std::chrono::milliseconds> totalTimeout;
    qint64 maximumBodyBytes = AnswerLimits::answerBytes;
    Redirects redirects = Redirects::sameOrigin;
    // When set, the body is handed over piece by piece as it arrives, with its response's status (a
    // redirect's body too), instead of being kept: HttpResponse::body stays empty and maximumBodyBytes does
    // not apply. It runs while the transfer is in progress: it may cancel the request's token, but nothing
    // else of the client's.
    std::function<void(int status, QByteArrayView piece)> receiveBody;

    // Replaces any earlier value of the header `name` (compared without case).
    void setHeader(const QByteArray& name, const QByteArray& value);
};

// A complete HTTP response of any status: 401 or 500 is a response here, not a failure.
struct HttpResponse {
    int status = 0;
    HttpHeaders headers; // as received
    QByteArray body;

    bool isSuccess() const { return status >= 200 && status <= 299; }
    // The first value of the header `name` (compared without case), empty when absent.
    QByteArray header(const QByteArray& name) const;
    // The body as text, or none when it is not valid UTF-8.
    std::optional<QString> utf8Body() const;
    // The body as it goes into an error text: the UTF-8 text, or "<N bytes>" when it is not valid UTF-8.
    QString bodyTextForError() const;
};

// Sends HTTP requests with libcurl, driven by the main thread's event loop. Every engine, key probe, chat
// client, download and feed sends through this type, so these rules hold everywhere:
// - A response with an HTTP status is returned whatever the status; only a missing response throws.
// - Failures without a response throw TransportError; the request's own time-out is TransportError::timedOut.
// - A cancelled token aborts the request and throws CancellationError, told apart from a time-out. A cancel
//   or a time-out resets the connection: nothing more of the request (an upload's audio still queued in the
//   socket) reaches the server after it.
// - A response body is counted as it arrives: one that grows past the request's maximumBodyBytes is aborted
//   there and throws AnswerTooLargeError, so an endless answer never grows memory.
// - An answer that is not HTTP that can be read (no status line, a broken chunk or compression, headers
//   without end or with a line larger than any real one) throws TransportError::badServerResponse: the
//   server's fault, never told as a lost connection.
// - Redirects are followed only within the same origin (scheme, host, port), at most ten, so credentials in
//   the headers never reach another host; a redirect elsewhere is returned as the 3xx response it is
//   (unless the request asks for Redirects::anyOriginWithoutHeaders).
// - Header names must be tokens and values visible text, spaces and tabs: anything that could split or
//   bend the request (CR, LF, NUL, other controls) is refused before anything is sent.
// - TLS is checked against the system's certificate store; a refused certificate or a broken handshake ends
//   the call at once with secureConnectionFailed, naming the reason.
// - Connections are kept for the next request (HTTP/2 where the server offers it) and have TCP_NODELAY; a
//   large body follows its head without waiting for "100 Continue". Interim answers (1xx) are skipped. The
//   proxy settings of the environment (http_proxy, https_proxy, no_proxy) apply, except to this machine: a
//   loopback host (127.0.0.0/8, ::1, localhost) is always reached directly.
// - A request goes out once, with one exception: when a kept connection turns out to have been closed by the
//   server before any byte of the answer came (cleanly or with a reset, as a server's time-out for kept
//   connections races the request), it is sent again, once, on a new connection. A request on a new
//   connection, or one that got any part of an answer, be it an interim answer or a status line cut short,
//   is never repeated (a second copy could bill an upload or a prompt twice): a connection that breaks ends
//   the call with networkConnectionLost. Inside TLS, bytes count once libcurl hands them over: a status line
//   cut short in a TLS record of its own goes unseen.
// Copies share the session; a request in flight keeps it alive.
class HttpClient {
public:
    // The process-wide client, used by the engines, the key probes, the downloads and the feeds.
    static HttpClient shared();
    // A client with a session of its own: its own connections and cookies, nothing written to disk.
    static HttpClient ephemeral();
    // Closes the kept connections of every client, for when the machine wakes from sleep: the servers have
    // long closed them, and packets sent on them may go nowhere.
    static void dropKeptConnections();

    [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request, CancellationToken token = {}) const;

private:
    explicit HttpClient(std::shared_ptr<HttpSession> owned, QPointer<HttpSession> session);
    std::shared_ptr<HttpSession> m_owned;
    QPointer<HttpSession> m_session;
};
