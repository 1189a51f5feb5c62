#pragma once

#include "Foundation/LumoError.h"

#include <optional>

// A WebSocket that failed to open, was closed by its peer before the caller was done, failed in transit,
// or waited longer than its time-out.
class WebSocketError : public LumoError {
public:
    enum class Kind {
        upgradeRefused,      // the server answered the upgrade with an HTTP status other than 101
        connectionFailed,    // no connection (refused, unreachable, unknown host) or the connection was lost
        closedDuringUpgrade, // the server dropped the connection before answering the upgrade
        closedByPeer,        // the server closed the open socket with a close frame
        timedOut,            // the upgrade was not answered, or the open socket stayed silent, too long
        secureConnectionFailed, // TLS handshake or certificate failure
    };
    WebSocketError(Kind kind, QString detail, std::optional<int> httpStatus = std::nullopt,
                   std::optional<int> closeCode = std::nullopt);

    Kind kind() const { return m_kind; }
    std::optional<int> httpStatus() const { return m_httpStatus; }
    std::optional<int> closeCode() const { return m_closeCode; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_detail;
    std::optional<int> m_httpStatus;
    std::optional<int> m_closeCode;
};
