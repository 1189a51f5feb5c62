#include "Network/HttpClient.h"

#include "Network/HttpExchange.h"
#include "Network/HttpSession.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QStringDecoder>

#include <algorithm>
#include <cctype>

namespace {
constexpr int kMaximumRedirects = 10;

// A header name is a token; anything else could end the header early or be read as another one.
bool isToken(const QByteArray& name)
{
    static const QByteArray punctuation("!#$%&'*+-.^_`|~");
    return !name.isEmpty() && std::all_of(name.cbegin(), name.cend(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || punctuation.contains(c);
    });
}

// A header value is visible text with spaces and tabs between: no line break, NUL or other control.
bool isFieldValue(const QByteArray& value)
{
    return std::all_of(value.cbegin(), value.cend(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte == '\t' || (byte >= 0x20 && byte != 0x7f);
    });
}

void checkRequest(const HttpRequest& request)
{
    const QString scheme = request.url.scheme().toLower();
    if (!request.url.isValid() || request.url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https"))) {
        throw TransportError(TransportError::Kind::unsupportedURL);
    }
    if (!isToken(request.method)) {
        throw TransportError(TransportError::Kind::invalidHeader);
    }
    for (const auto& [name, value] : request.headers) {
        if (!isToken(name) || !isFieldValue(value)) {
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

bool mayFollow(const HttpRequest& request, const QUrl& target)
{
    if (sameOrigin(request.url, target)) {
        return true;
    }
    const QString from = request.url.scheme().toLower();
    const QString to = target.scheme().toLower();
    return request.redirects == HttpRequest::Redirects::anyOriginWithoutHeaders &&
           (to == QLatin1String("https") || (to == QLatin1String("http") && from == to));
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
    if (!target.isValid() || !mayFollow(request, target)) {
        return std::nullopt;
    }
    HttpRequest next = request;
    if (!sameOrigin(request.url, target)) {
        next.headers.clear();
    }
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

// `owned` keeps an ephemeral client's session alive until its last request has ended.
QCoro::Task<HttpResponse> sendRequest([[maybe_unused]] std::shared_ptr<HttpSession> owned,
                                      QPointer<HttpSession> session, HttpRequest request,
                                      CancellationToken token)
{
    checkRequest(request);
    const QDeadlineTimer deadline = request.totalTimeout ? QDeadlineTimer(*request.totalTimeout)
                                                         : QDeadlineTimer(QDeadlineTimer::Forever);
    for (int redirects = 0;; ++redirects) {
        token.throwIfCancelled();
        if (!session) {
            throw TransportError(TransportError::Kind::other,
                                 QStringLiteral("the network layer has shut down"));
        }
        if (!session->share()) {
            throw TransportError(
                TransportError::Kind::other,
                QStringLiteral("the HTTP library (libcurl 7.85 or later) could not be loaded"));
        }
        HttpExchange exchange(*session, request, deadline, token);
        co_await exchange.ended();
        HttpResponse response = exchange.takeResponse();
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

HttpClient::HttpClient(std::shared_ptr<HttpSession> owned, QPointer<HttpSession> session)
    : m_owned(std::move(owned))
    , m_session(std::move(session))
{
}

HttpClient HttpClient::shared()
{
    static QPointer<HttpSession> session;
    if (!session) {
        // Goes with the application object, while the event loop's sockets and timers still work.
        session = new HttpSession(QCoreApplication::instance());
    }
    return HttpClient(nullptr, session);
}

HttpClient HttpClient::ephemeral()
{
    std::shared_ptr<HttpSession> owned(new HttpSession, [](HttpSession* session) { session->deleteLater(); });
    QPointer<HttpSession> session(owned.get());
    return HttpClient(std::move(owned), std::move(session));
}

void HttpClient::dropKeptConnections()
{
    HttpSession::dropEveryKeptConnection();
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request, CancellationToken token) const
{
    return sendRequest(m_owned, m_session, std::move(request), std::move(token));
}
