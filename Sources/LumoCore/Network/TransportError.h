#pragma once

#include "Foundation/LumoError.h"

// A request that produced no HTTP response: the connection failed, timed out, broke, or the request could
// not be sent at all. A reply with any HTTP status is never a TransportError.
// Cancellation is not one either: it ends with CancellationError.
class TransportError : public LumoError {
public:
    enum class Kind {
        notConnectedToInternet, // the machine has no usable network
        timedOut,               // no data arrived within the request's time-out, or the whole limit passed
        cannotFindHost,         // the host name does not resolve
        cannotConnectToHost,    // refused or unreachable
        networkConnectionLost,  // the connection broke before the response was complete
        // The server answered, but not in HTTP that can be read: a broken status line, chunk or compression,
        // headers without end, a header line larger than any real one.
        badServerResponse,
        secureConnectionFailed, // TLS handshake or certificate failure
        tooManyRedirects,
        unsupportedURL, // not an absolute http(s) URL
        invalidHeader,  // a header name or value that would break the request (line breaks, controls)
        other,
    };

    explicit TransportError(Kind kind, QString detail = {});

    Kind kind() const { return m_kind; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_detail;
};
