#include "Foundation/UuidText.h"

#include "Foundation/Json.h"

#include <QRegularExpression>

namespace UuidText {
QString write(const QUuid& uuid)
{
    return uuid.toString(QUuid::WithoutBraces).toUpper();
}

std::optional<QUuid> parse(const QString& text)
{
    static const QRegularExpression form(
        QStringLiteral("\\A[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}\\z"));
    if (!form.match(text).hasMatch()) {
        return std::nullopt;
    }
    return QUuid::fromString(text);
}

QUuid read(const QJsonObject& object, const QString& key)
{
    const QString text = Json::string(object, key);
    if (const auto uuid = parse(text)) {
        return *uuid;
    }
    throw JsonError(JsonError::Kind::dataCorrupted, key,
                    QStringLiteral("Attempted to decode UUID from invalid UUID string."));
}
} // namespace UuidText
