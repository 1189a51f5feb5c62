#pragma once

#include "Foundation/LumoError.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <optional>

// A document or value that does not have the expected shape. The texts follow the usual decoder wording,
// with the key path appended so a diagnostics line says where it failed.
class JsonError : public LumoError {
public:
    enum class Kind { dataCorrupted, keyNotFound, typeMismatch, valueNotFound };
    JsonError(Kind kind, QString key, QString detail = {});

    Kind kind() const { return m_kind; }
    const QString& key() const { return m_key; }
    QString description() const override;

private:
    Kind m_kind;
    QString m_key;
    QString m_detail;
};

// Strict reading: a wrong type fails, a missing required key fails, an optional key may be absent or null.
namespace Json {
QJsonObject parseObject(const QByteArray& data);
QJsonArray parseArray(const QByteArray& data);
QByteArray serialize(const QJsonObject& object);
QByteArray serialize(const QJsonArray& array);

QString string(const QJsonObject& object, const QString& key);
std::optional<QString> optionalString(const QJsonObject& object, const QString& key);
bool boolean(const QJsonObject& object, const QString& key);
std::optional<bool> optionalBoolean(const QJsonObject& object, const QString& key);
double number(const QJsonObject& object, const QString& key);
std::optional<double> optionalNumber(const QJsonObject& object, const QString& key);
qint64 integer(const QJsonObject& object, const QString& key);
std::optional<qint64> optionalInteger(const QJsonObject& object, const QString& key);
QJsonObject object(const QJsonObject& object, const QString& key);
std::optional<QJsonObject> optionalObject(const QJsonObject& object, const QString& key);
QJsonArray array(const QJsonObject& object, const QString& key);
std::optional<QJsonArray> optionalArray(const QJsonObject& object, const QString& key);

// Element access for arrays, with the same strictness.
QString string(const QJsonValue& value, const QString& path);
QJsonObject object(const QJsonValue& value, const QString& path);
} // namespace Json
