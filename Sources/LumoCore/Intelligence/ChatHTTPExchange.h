#pragma once

#include "Intelligence/HTTPTransport.h"

#include <QJsonObject>
#include <QUrl>

// The exchange both HTTP chat clients share: a JSON POST to one path below the client's base URL, a 2xx
// status, a JSON object back. Nothing is retried.
namespace ChatHTTPExchange {
// POST with a 60-second time-out, "Content-Type: application/json", then the client's own headers.
HttpRequest makeRequest(const QUrl& url, const HttpHeaders& clientHeaders, const QJsonObject& body);

// Sends the request and turns the decoded response into the reply text with the client's own reader, which
// throws ChatClientError or JsonError for a response without a usable reply. A status outside 200-299 throws
// ChatClientError::httpError with the body text; a body that is not a JSON object throws JsonError, which
// never quotes the body. Transport and cancellation failures pass through unchanged.
using ReplyReader = QString (*)(const QJsonObject& response);
[[nodiscard]] QCoro::Task<QString> complete(HTTPTransport transport, HttpRequest request,
                                            ReplyReader readReply, CancellationToken token);
} // namespace ChatHTTPExchange
