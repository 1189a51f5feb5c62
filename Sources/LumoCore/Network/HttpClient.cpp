#include "Network/HttpClient.h"

#include "AnswerTooLargeError.h"
#include "Foundation/Completion.h"
#include "Network/LowDelayNetworkManager.h"
#include "Network/OneShotBody.h"
#include "Network/SharedNetworkManager.h"

#include <QDeadlineTimer>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QStringDecoder>
#include <QTimer>

namespace {
constexpr int kMaximumRedirects = 10;

bool containsLineBreakOrNul(const QByteArray& text)
{
    return text.contains('\r') || text.contains('\n') || text.contains('\0');
}

void checkRequest(const HttpRequest& request)
{
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || request.url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw TransportError(TransportError::Kind::unsupportedURL);
    }
    if (containsLineBreakOrNul(request.method) || request.method.contains(' ')) {
        throw TransportError(TransportError::Kind::invalidHeader);
    }
    for (const auto& [name, value] : request.headers) {
        if (name.isEmpty() || containsLineBreakOrNul(name) || name.contains(':') ||
            containsLineBreakOrNul(value)) {
            throw TransportError(TransportError::Kind::invalidHeader);
        }
    }
}

bool sameOrigin(const QUrl& a, const QUrl& b)
{
    const auto defaultPort = [](const QUrl& url) {
        return url.scheme().toLower() == QLatin1String("https") ? 443 : 80;
    };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 &&
           a.port(defaultPort(a)) == b.port(defaultPort(b));
}

// Statuses of this kind arrive with an error code from Qt (401 as AuthenticationRequiredError, 500 as
// InternalServerError...). They are still complete responses; the network and proxy codes are not.
bool isHttpStatusError(QNetworkReply::NetworkError error)
{
    const int code = error;
    return error == QNetworkReply::NoError || (code >= 201 && code <= 299) ||
           error == QNetworkReply::ProtocolInvalidOperationError || (code >= 401 && code <= 499);
}

TransportError transportErrorFor(const QNetworkReply& reply)
{
    using Kind = TransportError::Kind;
    switch (reply.error()) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::ProxyConnectionRefusedError:
        return TransportError(Kind::cannotConnectToHost);
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProxyConnectionClosedError:
    // The connection broke after the request went out; Qt would send it again but cannot rewind the body.
    case QNetworkReply::ContentReSendError:
        return TransportError(Kind::networkConnectionLost);
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::ProxyNotFoundError:
        return TransportError(Kind::cannotFindHost);
    case QNetworkReply::TimeoutError:
    case QNetworkReply::ProxyTimeoutError:
        return TransportError(Kind::timedOut);
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return TransportError(Kind::notConnectedToInternet);
    case QNetworkReply::SslHandshakeFailedError:
        return TransportError(Kind::secureConnectionFailed, reply.errorString());
    case QNetworkReply::TooManyRedirectsError:
        return TransportError(Kind::tooManyRedirects);
    case QNetworkReply::ProtocolUnknownError:
        return TransportError(Kind::unsupportedURL);
    default:
        return TransportError(Kind::other, reply.errorString());
    }
}

QNetworkReply* start(QNetworkAccessManager& manager, const HttpRequest& request)
{
    QNetworkRequest qtRequest(request.url);
    // Redirects are ours to judge (same origin only), so Qt must hand every 3xx back.
    qtRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    for (const auto& [name, value] : request.headers) {
        qtRequest.setRawHeader(name, value);
    }
    if ((request.method == "GET" || request.method == "HEAD") && request.body.isEmpty()) {
        return request.method == "GET" ? manager.get(qtRequest) : manager.head(qtRequest);
    }
    // Qt streams a sequential body of known length as it is, without a copy it could rewind, so the request
    // can never be sent a second time behind our back.
    auto* body = new OneShotBody(request.body);
    qtRequest.setHeader(QNetworkRequest::ContentLengthHeader, request.body.size());
    qtRequest.setAttribute(QNetworkRequest::DoNotBufferUploadDataAttribute, true);
    QNetworkReply* reply = request.method == "POST"
                               ? manager.post(qtRequest, body)
                               : manager.sendCustomRequest(qtRequest, request.method, body);
    // The body lives exactly as long as the reply that reads it.
    body->setParent(reply);
    return reply;
}

struct DeleteReplyLater {
    void operator()(QNetworkReply* reply) const
    {
        // Nothing may call back into a finished coroutine frame; deleting an unfinished reply aborts it.
        reply->disconnect();
        reply->deleteLater();
    }
};

enum class AbortReason { none, timedOut, cancelled, tooLarge };

// One request and its response, without redirects. Qt 6.4 reports our own abort for a time-out and for a
// cancel alike (OperationCanceledError), so the reason is recorded when we abort.
QCoro::Task<HttpResponse> exchange(QPointer<QNetworkAccessManager> manager, HttpRequest request,
                                   QDeadlineTimer deadline, CancellationToken token)
{
    token.throwIfCancelled();
    if (!manager) {
        throw TransportError(TransportError::Kind::other, QStringLiteral("the network layer has shut down"));
    }
    const std::unique_ptr<QNetworkReply, DeleteReplyLater> reply(start(*manager, request));
    AbortReason reason = AbortReason::none;
    const auto abortFor = [&reason, replyPointer = reply.get()](AbortReason why) {
        if (reason == AbortReason::none && replyPointer->isRunning()) {
            reason = why;
            replyPointer->abort();
        }
    };

    const Completion<bool> finished;
    QObject::connect(reply.get(), &QNetworkReply::finished, [finished] { finished.resolve(true); });

    // Taken and counted as it arrives, so the limit holds however long the answer goes on.
    QByteArray body;
    QObject::connect(reply.get(), &QNetworkReply::readyRead,
                     [&body, &abortFor, &request, replyPointer = reply.get()] {
                         body.append(replyPointer->readAll());
                         if (body.size() > request.maximumBodyBytes) {
                             abortFor(AbortReason::tooLarge);
                         }
                     });

    // Precise timers: Qt's default may fire a limit up to 5 % early (a 60-second one a whole second early).
    QTimer idle;
    idle.setTimerType(Qt::PreciseTimer);
    idle.setSingleShot(true);
    idle.setInterval(request.timeout);
    QObject::connect(&idle, &QTimer::timeout, [&abortFor] { abortFor(AbortReason::timedOut); });
    const auto restartIdle = [&idle] { idle.start(); };
    QObject::connect(reply.get(), &QNetworkReply::uploadProgress, &idle, restartIdle);
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &idle, restartIdle);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &idle, restartIdle);
    idle.start();

    QTimer whole;
    whole.setTimerType(Qt::PreciseTimer);
    whole.setSingleShot(true);
    QObject::connect(&whole, &QTimer::timeout, [&abortFor] { abortFor(AbortReason::timedOut); });
    if (!deadline.isForever()) {
        whole.start(std::max<qint64>(0, deadline.remainingTime()));
    }

    const auto subscription = token.onCancel(reply.get(), [&abortFor] { abortFor(AbortReason::cancelled); });

    co_await finished.wait();
    idle.stop();
    whole.stop();

    switch (reason) {
    case AbortReason::cancelled:
        throw CancellationError();
    case AbortReason::timedOut:
        throw TransportError(TransportError::Kind::timedOut);
    case AbortReason::tooLarge:
        throw AnswerTooLargeError(AnswerTooLargeError::Kind::httpBody, request.maximumBodyBytes);
    case AbortReason::none:
        break;
    }
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || !isHttpStatusError(reply->error())) {
        throw transportErrorFor(*reply);
    }
    HttpResponse response;
    response.status = status.toInt();
    response.headers = reply->rawHeaderPairs();
    body.append(reply->readAll());
    if (body.size() > request.maximumBodyBytes) {
        throw AnswerTooLargeError(AnswerTooLargeError::Kind::httpBody, request.maximumBodyBytes);
    }
    response.body = std::move(body);
    co_return response;
}

// The request to send after a redirect response, or none when the response is final. Like browsers, 303 and
// a POST answered by 301 or 302 continue as a GET without body; 307 and 308 repeat the request as it was.
std::optional<HttpRequest> followUp(const HttpRequest& request, const HttpResponse& response)
{
    static const QList<int> redirectStatuses = {301, 302, 303, 307, 308};
    const QByteArray location = response.header("Location");
    if (!redirectStatuses.contains(response.status) || location.isEmpty()) {
        return std::nullopt;
    }
    const QUrl target = request.url.resolved(QUrl::fromEncoded(location));
    if (!target.isValid() || !sameOrigin(request.url, target)) {
        return std::nullopt;
    }
    HttpRequest next = request;
    next.url = target;
    const bool becomesGet = response.status == 303 ? request.method != "HEAD"
                                                   : (response.status <= 302 && request.method == "POST");
    if (becomesGet) {
        next.method = "GET";
        next.body.clear();
        next.headers.removeIf([](const auto& header) {
            return header.first.compare("Content-Type", Qt::CaseInsensitive) == 0 ||
                   header.first.compare("Content-Length", Qt::CaseInsensitive) == 0;
        });
    }
    return next;
}

// `owned` keeps an ephemeral client's manager alive until its last request has ended.
QCoro::Task<HttpResponse> sendRequest([[maybe_unused]] std::shared_ptr<QNetworkAccessManager> owned,
                                      QPointer<QNetworkAccessManager> manager, HttpRequest request,
                                      CancellationToken token)
{
    checkRequest(request);
    const QDeadlineTimer deadline = request.totalTimeout ? QDeadlineTimer(*request.totalTimeout)
                                                         : QDeadlineTimer(QDeadlineTimer::Forever);
    for (int redirects = 0;; ++redirects) {
        HttpResponse response = co_await exchange(manager, request, deadline, token);
        std::optional<HttpRequest> next = followUp(request, response);
        if (!next) {
            co_return response;
        }
        if (redirects == kMaximumRedirects) {
            throw TransportError(TransportError::Kind::tooManyRedirects);
        }
        request = std::move(*next);
    }
}
} // namespace

void HttpRequest::setHeader(const QByteArray& name, const QByteArray& value)
{
    headers.removeIf(
        [&name](const auto& header) { return header.first.compare(name, Qt::CaseInsensitive) == 0; });
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers) {
        if (key.compare(name, Qt::CaseInsensitive) == 0) {
            return value;
        }
    }
    return {};
}

std::optional<QString> HttpResponse::utf8Body() const
{
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    QString text = decoder.decode(body);
    if (decoder.hasError()) {
        return std::nullopt;
    }
    return text;
}

QString HttpResponse::bodyTextForError() const
{
    return utf8Body().value_or(QStringLiteral("<%1 bytes>").arg(body.size()));
}

HttpClient::HttpClient(std::shared_ptr<QNetworkAccessManager> owned, QPointer<QNetworkAccessManager> manager)
    : m_owned(std::move(owned))
    , m_manager(std::move(manager))
{
}

HttpClient HttpClient::shared()
{
    return HttpClient(nullptr, &sharedNetworkManager());
}

HttpClient HttpClient::ephemeral()
{
    std::shared_ptr<QNetworkAccessManager> owned(
        new LowDelayNetworkManager, [](QNetworkAccessManager* manager) { manager->deleteLater(); });
    QPointer<QNetworkAccessManager> manager(owned.get());
    return HttpClient(std::move(owned), std::move(manager));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, CancellationToken token) const
{
    return sendRequest(m_owned, m_manager, std::move(request), std::move(token));
}
