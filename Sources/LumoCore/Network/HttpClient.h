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
#include <memory>
#include <optional>

class QNetworkAccessManager;

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// One HTTP request. `timeout` is the longest wait for further data (connecting, sending, the first byte of
// the reply, each later piece); `totalTimeout`, when set, bounds the whole exchange including redirects.
// `maximumBodyBytes` is the most of a response body that is read, whatever its status.
struct HttpRequest {
    QUrl url;
    QByteArray method = "GET";
    HttpHeaders headers;
    QByteArray body;
    std::chrono::milliseconds timeout{60000};
    std::optional<std::chrono::milliseconds> totalTimeout;
    qint64 maximumBodyBytes = AnswerLimits::answerBytes;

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

// Sends HTTP requests on one QNetworkAccessManager, on the main thread. Every engine, key probe and chat
// client sends through this type, so these rules hold everywhere:
// - A response with an HTTP status is returned whatever the status; only a missing response throws.
// - Failures without a response throw TransportError; the request's own time-out is TransportError::timedOut.
// - A cancelled token aborts the request and throws CancellationError, told apart from a time-out.
// - A response body is counted as it arrives: one that grows past the request's maximumBodyBytes is aborted
//   there and throws AnswerTooLargeError, so an endless answer never grows memory.
// - Redirects are followed only within the same origin (scheme, host, port), at most ten, so credentials in
//   the headers never reach another host; a redirect elsewhere is returned as the 3xx response it is.
// - Header names and values with CR, LF or NUL are refused before anything is sent.
// - A request with a body goes out at most once: a connection that breaks before the reply ends the call with
//   networkConnectionLost, never with a silent second copy (which could bill an upload or a prompt twice).
// Copies share the manager; a request in flight keeps it alive.
class HttpClient {
public:
    // The process-wide client on sharedNetworkManager(), used by the engines and the key probes.
    static HttpClient shared();
    // A client with a manager of its own: its own connections and cookies, nothing written to disk.
    static HttpClient ephemeral();

    [[nodiscard]] QCoro::Task<HttpResponse> send(HttpRequest request, CancellationToken token = {}) const;

private:
    explicit HttpClient(std::shared_ptr<QNetworkAccessManager> owned,
                        QPointer<QNetworkAccessManager> manager);
    std::shared_ptr<QNetworkAccessManager> m_owned;
    QPointer<QNetworkAccessManager> m_manager;
};
