#pragma once

#include "Foundation/CancellationToken.h"
#include "Network/CurlTransfer.h"

#include <QDeadlineTimer>
#include <QTimer>

#include <optional>

// One request and its response, without redirects: the transfer and what may end it before libcurl does,
// the request's timeout (a limit on silence), the limit on the whole exchange and the caller's token. When
// it is ended that way the reason is recorded, so a time-out and a cancel are told apart. It starts when
// made; the caller awaits ended() and then takes the response. The owner keeps the object alive for as long
// as any of its calls is being awaited. Main thread only.
class HttpExchange {
public:
    HttpExchange(HttpSession& session, const HttpRequest& request, QDeadlineTimer deadline,
                 const CancellationToken& token);
    HttpExchange(const HttpExchange&) = delete;
    HttpExchange& operator=(const HttpExchange&) = delete;

    [[nodiscard]] CurlTransfer::Ending ended() { return m_transfer.ended(); }
    // The response; throws CancellationError when the token ended the exchange, TransportError::timedOut for
    // a limit, and what CurlTransfer::takeResponse throws otherwise.
    HttpResponse takeResponse();

private:
    enum class AbortReason { none, timedOut, cancelled };
    void abortFor(AbortReason why);

    CurlTransfer m_transfer;
    AbortReason m_reason = AbortReason::none;
    // Most requests have no limit on the whole exchange: their timer is never made.
    std::optional<QTimer> m_whole;
    CancellationSubscription m_cancelled;
};
