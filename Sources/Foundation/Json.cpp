#include "Foundation/Json.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

JsonError::JsonError(Kind kind, QString key, QString detail)
    : m_kind(kind)
    , m_key(std::move(key))
    , m_detail(std::move(detail))
{
}

QString JsonError::description() const
{
    QString text;
    switch (m_kind) {
    case Kind::keyNotFound:
    case Kind::valueNotFound:
        text = QStringLiteral("The data couldn’t be read because it is missing.");
        break;
    case Kind::dataCorrupted:
    case Kind::typeMismatch:
        text = QStringLiteral("The data couldn’t be read because it isn’t in the correct format.");
        break;
    }
    if (!m_key.isEmpty()) {
        text += QStringLiteral(" (") + m_key + QLatin1Char(')');
    }
    if (!m_detail.isEmpty()) {
        text += QLatin1Char(' ') + m_detail;
    }
    return text;
}

namespace Json {
namespace {
QJsonDocument parse(const QByteArray& data)
{
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError) {
        throw JsonError(JsonError::Kind::dataCorrupted, {}, error.errorString());
    }
    return document;
}

QJsonValue required(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd()) {
        throw JsonError(JsonError::Kind::keyNotFound, key);
    }
    if (it->isNull()) {
        throw JsonError(JsonError::Kind::valueNotFound, key);
    }
    return *it;
}

std::optional<QJsonValue> optional(const QJsonObject& object, const QString& key)
{
    const auto it = object.constFind(key);
    if (it == object.constEnd() || it->isNull()) {
        return std::nullopt;
    }
    return *it;
}

[[noreturn]] void mismatch(const QString& key)
{
    throw JsonError(JsonError::Kind::typeMismatch, key);
}

QString asString(const QJsonValue& value, const QString& key)
{
    if (!value.isString()) {
        mismatch(key);
    }
    return value.toString();
}

bool asBool(const QJsonValue& value, const QString& key)
{
    if (!value.isBool()) {
        mismatch(key);
    }
    return value.toBool();
}

double asDouble(const QJsonValue& value, const QString& key)
{
    if (!value.isDouble()) {
        mismatch(key);
    }
    return value.toDouble();
}

qint64 asInteger(const QJsonValue& value, const QString& key)
{
    const double number = asDouble(value, key);
    if (std::trunc(number) != number || std::abs(number) > 9007199254740992.0) {
        mismatch(key);
    }
    return value.toInteger();
}

QJsonObject asObject(const QJsonValue& value, const QString& key)
{
    if (!value.isObject()) {
        mismatch(key);
    }
    return value.toObject();
}

QJsonArray asArray(const QJsonValue& value, const QString& key)
{
    if (!value.isArray()) {
        mismatch(key);
    }
    return value.toArray();
}

template <typename F>
auto optionalAs(const QJsonObject& object, const QString& key, F convert)
    -> std::optional<decltype(convert(QJsonValue(), key))>
{
    if (auto value = optional(object, key)) {
        return convert(*value, key);
    }
    return std::nullopt;
}
} // namespace

QJsonObject parseObject(const QByteArray& data)
{
    const QJsonDocument document = parse(data);
    if (!document.isObject()) {
        mismatch({});
    }
    return document.object();
}

QJsonArray parseArray(const QByteArray& data)
{
    const QJsonDocument document = parse(data);
    if (!document.isArray()) {
        mismatch({});
    }
    return document.array();
}

QByteArray serialize(const QJsonObject& object)
{
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

QByteArray serialize(const QJsonArray& array)
{
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

QString string(const QJsonObject& o, const QString& key)
{
    return asString(required(o, key), key);
}
std::optional<QString> optionalString(const QJsonObject& o, const QString& key)
{
    return optionalAs(o, key, asString);
}
bool boolean(const QJsonObject& o, const QString& key)
{
    return asBool(required(o, key), key);
}
std::optional<bool> optionalBoolean(const QJsonObject& o, const QString& key)
{
    return optionalAs(o, key, asBool);
}
double number(const QJsonObject& o, const QString& key)
{
    return asDouble(required(o, key), key);
}
std::optional<double> optionalNumber(const QJsonObject& o, const QString& key)
{
    return optionalAs(o, key, asDouble);
}
qint64 integer(const QJsonObject& o, const QString& key)
{
    return asInteger(required(o, key), key);
}
std::optional<qint64> optionalInteger(const QJsonObject& o, const QString& key)
{
    return optionalAs(o, key, asInteger);
}
QJsonObject object(const QJsonObject& o, const QString& key)
{
    return asObject(required(o, key), key);
}
std::optional<QJsonObject> optionalObject(const QJsonObject& o, const QString& key)
{
    return optionalAs(o, key, asObject);
}
QJsonArray array(const QJsonObject& o, const QString& key)
{
    return asArray(required(o, key), key);
}
std::optional<QJsonArray> optionalArray(const QJsonObject& o, const QString& key)
{
    return optionalAs(o, key, asArray);
}

QString string(const QJsonValue& value, const QString& path)
{
    return asString(value, path);
}
QJsonObject object(const QJsonValue& value, const QString& path)
{
    return asObject(value, path);
}
} // namespace Json
