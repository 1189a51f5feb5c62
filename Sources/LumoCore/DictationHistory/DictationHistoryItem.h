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

    // The text the dictation pasted: the cleaned text, else the raw one, without the white space around it
    // that the paste left off. What the history shows, copies and pastes again.
    QString shownText() const;

    // The stored form: absent optionals are left out, the id is upper-case, the date whole seconds in UTC.
    QJsonObject toJson() const;
    // Reads the stored form; a missing or mistyped member, an id or date in another form or an unknown
    // status throws JsonError. Null counts as absent for the optional members; unknown members are ignored.
    // A date whose offset carries it outside the years the stored form can write (1 to 9999, in UTC) reads
    // as the nearest instant inside them, so that toJson writes what fromJson reads back.
    static DictationHistoryItem fromJson(const QJsonObject& object);
};

// The id in the canonical upper-case text form that the history file uses and sorts by.
QString idText(const QUuid& id);
