#include "Network/WebSocketError.h"

namespace {
// The same wording as a request without a response, with what the socket saw in parentheses.
QString withDetail(const QString& text, const QString& detail)
{
    return detail.isEmpty() ? text : text + QStringLiteral(" (") + detail + QLatin1Char(')');
}
} // namespace

WebSocketError::WebSocketError(Kind kind, QString detail, std::optional<int> httpStatus,
                               std::optional<int> closeCode)
    : m_kind(kind)
    , m_detail(std::move(detail))
    , m_httpStatus(httpStatus)
    , m_closeCode(closeCode)
{
}

QString WebSocketError::description() const
{
    switch (m_kind) {
    case Kind::upgradeRefused:
        return QStringLiteral("The WebSocket upgrade was refused (HTTP %1).").arg(m_httpStatus.value_or(0));
    case Kind::closedByPeer:
        return QStringLiteral("The WebSocket was closed by the server (code %1)%2")
            .arg(m_closeCode.value_or(0))
            .arg(m_detail.isEmpty() ? QStringLiteral(".") : QStringLiteral(": ") + m_detail);
    case Kind::closedDuringUpgrade:
        return QStringLiteral("The server closed the connection during the WebSocket upgrade.");
    case Kind::timedOut:
        return withDetail(QStringLiteral("The request timed out."), m_detail);
    case Kind::secureConnectionFailed:
        return withDetail(QStringLiteral("A secure connection to the server could not be made."), m_detail);
    case Kind::connectionFailed:
        break;
    }
    return QStringLiteral("The WebSocket connection failed: ") + m_detail;
}
