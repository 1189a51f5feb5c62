#include "DictationHistory/DictationHistoryItem.h"

#include "Foundation/Json.h"
#include "Foundation/UuidText.h"

#include <QRegularExpression>

#include <algorithm>

namespace {
const QString idKey = QStringLiteral("id");
const QString rawTranscriptKey = QStringLiteral("rawTranscript");
const QString cleanedTranscriptKey = QStringLiteral("cleanedTranscript");
const QString backendKey = QStringLiteral("backend");
const QString modeNameKey = QStringLiteral("modeName");
const QString targetAppNameKey = QStringLiteral("targetAppName");
const QString detectedLanguageKey = QStringLiteral("detectedLanguage");
const QString requestedLanguageKey = QStringLiteral("requestedLanguage");
const QString audioDurationSecondsKey = QStringLiteral("audioDurationSeconds");
const QString elapsedTranscriptionSecondsKey = QStringLiteral("elapsedTranscriptionSeconds");
const QString insertionStatusKey = QStringLiteral("insertionStatus");
const QString createdAtKey = QStringLiteral("createdAt");

// Internet date-time without fractional seconds; an offset other than Z is still a valid instant.
const QRegularExpression
    datePattern(QStringLiteral(R"(^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}(Z|[+-]\d{2}:\d{2})$)"));

void insertIfPresent(QJsonObject& object, const QString& key, const std::optional<QString>& value)
{
    if (value) {
        object.insert(key, *value);
    }
}

QString dateText(const QDateTime& date)
{
    return date.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

// An offset can carry a date past year 9999 or before year 1 once it is in UTC, where the stored form has no
// four-digit year. Such a record is kept with the nearest instant the file can hold, so that it neither gets
// lost nor makes the whole file unreadable once it is written back; it keeps its place in the history.
QDateTime writableDate(const QDateTime& utc)
{
    static const QDateTime first(QDate(1, 1, 1), QTime(0, 0), Qt::UTC);
    static const QDateTime last(QDate(9999, 12, 31), QTime(23, 59, 59), Qt::UTC);
    return std::clamp(utc, first, last);
}

QDateTime parseDate(const QString& text)
{
    QDateTime date;
    if (datePattern.match(text).hasMatch()) {
        date = QDateTime::fromString(text, Qt::ISODate);
    }
    if (!date.isValid()) {
        throw JsonError(JsonError::Kind::dataCorrupted, createdAtKey,
                        QStringLiteral("Expected date string to be ISO8601-formatted."));
    }
    return writableDate(date.toUTC());
}

} // namespace

QString idText(const QUuid& id)
{
    return UuidText::write(id);
}

QString DictationHistoryItem::shownText() const
{
    return cleanedTranscript.value_or(rawTranscript).trimmed();
}

QJsonObject DictationHistoryItem::toJson() const
{
    QJsonObject object;
    object.insert(idKey, idText(id));
    object.insert(rawTranscriptKey, rawTranscript);
    insertIfPresent(object, cleanedTranscriptKey, cleanedTranscript);
    object.insert(backendKey, backend);
    insertIfPresent(object, modeNameKey, modeName);
    insertIfPresent(object, targetAppNameKey, targetAppName);
    insertIfPresent(object, detectedLanguageKey, detectedLanguage);
    insertIfPresent(object, requestedLanguageKey, requestedLanguage);
    if (audioDurationSeconds) {
        object.insert(audioDurationSecondsKey, *audioDurationSeconds);
    }
    object.insert(elapsedTranscriptionSecondsKey, elapsedTranscriptionSeconds);
    object.insert(insertionStatusKey, rawValue(insertionStatus));
    object.insert(createdAtKey, dateText(createdAt));
    return object;
}

DictationHistoryItem DictationHistoryItem::fromJson(const QJsonObject& object)
{
    const QString statusText = Json::string(object, insertionStatusKey);
    const std::optional<DictationInsertionStatus> status = dictationInsertionStatusFromRaw(statusText);
    if (!status) {
        throw JsonError(
            JsonError::Kind::dataCorrupted, insertionStatusKey,
            QStringLiteral("Cannot initialize DictationInsertionStatus from invalid String value ") +
                statusText);
    }
    return DictationHistoryItem{
        .id = UuidText::read(object, idKey),
        .rawTranscript = Json::string(object, rawTranscriptKey),
        .cleanedTranscript = Json::optionalString(object, cleanedTranscriptKey),
        .backend = Json::string(object, backendKey),
        .modeName = Json::optionalString(object, modeNameKey),
        .targetAppName = Json::optionalString(object, targetAppNameKey),
        .detectedLanguage = Json::optionalString(object, detectedLanguageKey),
        .requestedLanguage = Json::optionalString(object, requestedLanguageKey),
        .audioDurationSeconds = Json::optionalNumber(object, audioDurationSecondsKey),
        .elapsedTranscriptionSeconds = Json::number(object, elapsedTranscriptionSecondsKey),
        .insertionStatus = *status,
        .createdAt = parseDate(Json::string(object, createdAtKey)),
    };
}
