#pragma once

#include "DictationHistory/DictationInsertionStatus.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QUuid>

#include <optional>

// One finished dictation as the history keeps it.
struct DictationHistoryItem {
    QUuid id;
    QString rawTranscript;                    // as the engine delivered it
    std::optional<QString> cleanedTranscript; // only when a language model changed the text
    QString backend;                          // engine identifier
    std::optional<QString> modeName;          // the mode's display title at the time
    std::optional<QString> targetAppName;     // the frontmost application's displayed name at the time
    std::optional<QString> detectedLanguage;
    std::optional<QString> requestedLanguage;
    std::optional<double> audioDurationSeconds;
    double elapsedTranscriptionSeconds = 0;
    DictationInsertionStatus insertionStatus = DictationInsertionStatus::notInserted;
    QDateTime createdAt;

    bool operator==(const DictationHistoryItem&) const = default;

    // The stored form: absent optionals are left out, the id is upper-case, the date whole seconds in UTC.
    QJsonObject toJson() const;
    // Reads the stored form; a missing or mistyped member, an id or date in another form or an unknown
    // status throws JsonError. Null counts as absent for the optional members; unknown members are ignored.
    static DictationHistoryItem fromJson(const QJsonObject& object);
    // Whether toJson writes a record that fromJson reads back: the stored date, in UTC, needs a four-digit
    // year. A date read with an offset can fall outside that once it is turned into UTC.
    bool isWritable() const;
};

// The id in the canonical upper-case text form that the history file uses and sorts by.
QString idText(const QUuid& id);
