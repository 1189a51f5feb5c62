#include "Network/TransportError.h"

TransportError::TransportError(Kind kind, QString detail)
    : m_kind(kind)
    , m_detail(std::move(detail))
{
}

QString TransportError::description() const
{
    QString text;
    switch (m_kind) {
    case Kind::notConnectedToInternet:
        text = QStringLiteral("The Internet connection appears to be offline.");
        break;
    case Kind::timedOut:
        text = QStringLiteral("The request timed out.");
        break;
    case Kind::cannotFindHost:
        text = QStringLiteral("A server with the specified hostname could not be found.");
        break;
    case Kind::cannotConnectToHost:
        text = QStringLiteral("Could not connect to the server.");
        break;
    case Kind::networkConnectionLost:
        text = QStringLiteral("The network connection was lost.");
        break;
    case Kind::badServerResponse:
        text = QStringLiteral("The server's answer was malformed or too large to read.");
        break;
    case Kind::secureConnectionFailed:
        text = QStringLiteral("A secure connection to the server could not be made.");
        break;
    case Kind::tooManyRedirects:
        text = QStringLiteral("Too many HTTP redirects.");
        break;
    case Kind::unsupportedURL:
        text = QStringLiteral("Unsupported URL.");
        break;
    case Kind::invalidHeader:
        text = QStringLiteral("The request has a header that contains a line break or another control "
                              "character; it was not sent.");
        break;
    case Kind::other:
        text = QStringLiteral("The request failed.");
        break;
    }
    // The detail is the HTTP library's own wording of the failure. Request URLs never carry secrets here, so
    // it is safe to show, and it tells a certificate problem from a proxy problem.
    return m_detail.isEmpty() ? text : text + QStringLiteral(" (") + m_detail + QLatin1Char(')');
}
