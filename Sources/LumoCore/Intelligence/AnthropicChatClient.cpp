#include "Intelligence/AnthropicChatClient.h"

#include "Foundation/Json.h"
#include "Foundation/UrlPath.h"
#include "Intelligence/ChatHTTPExchange.h"

namespace {
struct ContentBlock {
    QString type;
    std::optional<QString> text;
};

QList<ContentBlock> decodeContent(const QJsonObject& response)
{
    QList<ContentBlock> blocks;
    const QJsonArray array = Json::array(response, QStringLiteral("content"));
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QJsonObject block = Json::object(array.at(index), QStringLiteral("content[%1]").arg(index));
        blocks.append(ContentBlock{Json::string(block, QStringLiteral("type")),
                                   Json::optionalString(block, QStringLiteral("text"))});
    }
    return blocks;
}

QString anthropicChatClientReplyText(const QJsonObject& response)
{
    const QList<ContentBlock> blocks = decodeContent(response);
    if (Json::optionalString(response, QStringLiteral("stop_reason")) == QStringLiteral("max_tokens")) {
        throw ChatClientError::truncated();
    }
    // Tool-use and thinking blocks carry no reply text.
    QString text;
    for (const ContentBlock& block : blocks) {
        if (block.type == u"text" && block.text) {
            text += *block.text;
        }
    }
    if (text.isEmpty()) {
        throw ChatClientError::emptyCompletion();
    }
    return text;
}
} // namespace

AnthropicChatClient::AnthropicChatClient(QString id, QUrl baseURL, QString apiKey, QString model,
                                         int maxTokens, double temperature, HTTPTransport transport)
    : m_id(std::move(id))
    , m_baseURL(std::move(baseURL))
    , m_apiKey(std::move(apiKey))
    , m_model(std::move(model))
    , m_maxTokens(maxTokens)
    , m_temperature(temperature)
    , m_transport(std::move(transport))
{
}

QCoro::Task<QString> AnthropicChatClient::complete(QString system, QString user,
                                                   CancellationToken token) const
{
    // The key is sent even when empty: the server then says what is wrong.
    QByteArray key = m_apiKey.toUtf8();
    if (key.isNull()) {
        key = QByteArray("");
    }
    const HttpHeaders headers{{"x-api-key", key}, {"anthropic-version", "2023-06-01"}};
    const QJsonObject body{
        {QStringLiteral("model"), m_model},
        {QStringLiteral("max_tokens"), m_maxTokens},
        {QStringLiteral("temperature"), m_temperature},
        {QStringLiteral("system"), system},
        {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("role"), QStringLiteral("user")},
                                                            {QStringLiteral("content"), user}}}},
    };
    const QUrl url = appendingPath(m_baseURL, QStringLiteral("v1/messages"));
    return ChatHTTPExchange::complete(m_transport, ChatHTTPExchange::makeRequest(url, headers, body),
                                      &anthropicChatClientReplyText, std::move(token));
}
