#include "Foundation/UuidText.h"

#include "Foundation/Json.h"

#include <QRegularExpression>

#include <array>

namespace UuidText {
QString write(const QUuid& uuid)
{
    std::array<char, size> text{};
    writeTo(uuid, text.data());
    return QString::fromLatin1(text.data(), size);
}

void writeTo(const QUuid& uuid, char* destination)
{
    // Written digit by digit: one is made for every upload, and QUuid's own text is lower-case, a second copy
    // to upper-case.
    const auto hex = [&destination](quint64 value, int digits) {
        for (int digit = digits - 1; digit >= 0; --digit) {
            *destination++ = "0123456789ABCDEF"[(value >> (4 * digit)) & 0xf];
        }
    };
    hex(uuid.data1, 8);
    *destination++ = '-';
    hex(uuid.data2, 4);
    *destination++ = '-';
    hex(uuid.data3, 4);
    *destination++ = '-';
    hex(quint64(uuid.data4[0]) << 8 | uuid.data4[1], 4);
    *destination++ = '-';
    quint64 node = 0;
    for (int i = 2; i < 8; ++i) {
        node = node << 8 | uuid.data4[i];
    }
    hex(node, 12);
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
