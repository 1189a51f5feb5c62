#include "Intelligence/ChatHTTPExchange.h"

#include "Foundation/Json.h"
#include "Intelligence/ChatClient.h"

using namespace std::chrono_literals;

namespace ChatHTTPExchange {
HttpRequest makeRequest(const QUrl& url, const HttpHeaders& clientHeaders, const QJsonObject& body)
{
    HttpRequest request;
    request.url = url;
    request.method = "POST";
    request.timeout = 60s;
    request.headers = {{"Content-Type", "application/json"}};
    request.headers.append(clientHeaders);
    request.body = Json::serialize(body);
    return request;
}

QCoro::Task<QString> complete(HTTPTransport transport, HttpRequest request, ReplyReader readReply,
                              CancellationToken token)
{
    const HttpResponse response = co_await transport(std::move(request), std::move(token));
    if (!response.isSuccess()) {
        throw ChatClientError::httpError(response.status, response.bodyTextForError());
    }
    co_return readReply(Json::parseObject(response.body));
}
} // namespace ChatHTTPExchange
