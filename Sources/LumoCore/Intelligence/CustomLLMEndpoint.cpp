#include "Intelligence/CustomLLMEndpoint.h"

#include "Foundation/Json.h"
#include "Foundation/UuidText.h"

std::optional<QUrl> CustomLLMEndpoint::baseURL() const
{
    const QUrl url(baseURLString, QUrl::StrictMode);
    const QString scheme = url.scheme();
    if (!url.isValid() || (scheme != u"http" && scheme != u"https") || url.host().isEmpty()) {
        return std::nullopt;
    }
    return url;
}

QJsonObject CustomLLMEndpoint::toJson() const
{
    return QJsonObject{
        {QStringLiteral("id"), UuidText::write(id)},
        {QStringLiteral("name"), name},
        {QStringLiteral("baseURLString"), baseURLString},
        {QStringLiteral("requiresAPIKey"), requiresAPIKey},
    };
}

CustomLLMEndpoint CustomLLMEndpoint::fromJson(const QJsonValue& value)
{
    const QJsonObject object = Json::object(value, {});
    return CustomLLMEndpoint{
        UuidText::read(object, QStringLiteral("id")),
        Json::string(object, QStringLiteral("name")),
        Json::string(object, QStringLiteral("baseURLString")),
        Json::boolean(object, QStringLiteral("requiresAPIKey")),
    };
}

size_t qHash(const CustomLLMEndpoint& endpoint, size_t seed) noexcept
{
    return qHashMulti(seed, endpoint.id, endpoint.name, endpoint.baseURLString, endpoint.requiresAPIKey);
}
