#include "Intelligence/OpenAICompatibleChatClient.h"

#include "Foundation/Json.h"
#include "Foundation/UrlPath.h"
#include "Intelligence/ChatHTTPExchange.h"

namespace {
QJsonObject message(const QString& role, const QString& content)
{
    return QJsonObject{{QStringLiteral("role"), role}, {QStringLiteral("content"), content}};
}

struct Choice {
    QString content;
    std::optional<QString> finishReason;
};

// Reads every choice the way a strict decoder would, so a malformed one fails the whole response.
QList<Choice> decodeChoices(const QJsonObject& response)
{
    QList<Choice> choices;
    const QJsonArray array = Json::array(response, QStringLiteral("choices"));
    for (qsizetype index = 0; index < array.size(); ++index) {
        const QString path = QStringLiteral("choices[%1]").arg(index);
        const QJsonObject choice = Json::object(array.at(index), path);
        const QJsonObject message = Json::object(choice, QStringLiteral("message"));
        Json::string(message, QStringLiteral("role"));
        choices.append(Choice{Json::string(message, QStringLiteral("content")),
                              Json::optionalString(choice, QStringLiteral("finish_reason"))});
    }
    return choices;
}

QString openAICompatibleChatClientReplyText(const QJsonObject& response)
{
    const QList<Choice> choices = decodeChoices(response);
    if (choices.isEmpty()) {
        throw ChatClientError::emptyCompletion();
    }
    const Choice& first = choices.first();
    if (first.finishReason == QStringLiteral("length")) {
        throw ChatClientError::truncated();
    }
    if (first.content.isEmpty()) {
        throw ChatClientError::emptyCompletion();
    }
    return first.content;
}
} // namespace

OpenAICompatibleChatClient::OpenAICompatibleChatClient(QString id, QUrl baseURL,
                                                       std::optional<QString> apiKey, QString model,
                                                       int maxTokens, double temperature,
                                                       HTTPTransport transport)
    : m_id(std::move(id))
    , m_baseURL(std::move(baseURL))
    , m_apiKey(std::move(apiKey))
    , m_model(std::move(model))
    , m_maxTokens(maxTokens)
    , m_temperature(temperature)
    , m_transport(std::move(transport))
{
}

QCoro::Task<QString> OpenAICompatibleChatClient::complete(QString system, QString user,
                                                          CancellationToken token) const
{
    HttpHeaders headers;
    if (m_apiKey && !m_apiKey->isEmpty()) {
        headers = {{"Authorization", "Bearer " + m_apiKey->toUtf8()}};
    }
    const QJsonObject body{
        {QStringLiteral("model"), m_model},
        {QStringLiteral("max_tokens"), m_maxTokens},
        {QStringLiteral("temperature"), m_temperature},
        {QStringLiteral("messages"),
         QJsonArray{message(QStringLiteral("system"), system), message(QStringLiteral("user"), user)}},
    };
    const QUrl url = appendingPath(m_baseURL, QStringLiteral("chat/completions"));
    return ChatHTTPExchange::complete(m_transport, ChatHTTPExchange::makeRequest(url, headers, body),
                                      &openAICompatibleChatClientReplyText, std::move(token));
}
