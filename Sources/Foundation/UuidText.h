#pragma once

#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// UUIDs as stored text: written in the 36-character hyphenated form with upper-case digits, read in either
// case. Braces or other forms that QUuid would also accept are refused, so what we read is what we write.
namespace UuidText {
constexpr qsizetype size = 36;
QString write(const QUuid& uuid);
// The same text as bytes, written to `destination`, which holds `size` of them.
void writeTo(const QUuid& uuid, char* destination);
std::optional<QUuid> parse(const QString& text);
// The UUID under `key`; throws JsonError when it is missing, not text, or not UUID text.
QUuid read(const QJsonObject& object, const QString& key);
} // namespace UuidText
