#pragma once

#include "DictationHistory/DictationCalendar.h"
#include "DictationHistory/DictationHistoryItem.h"

#include <QList>
#include <QMap>
#include <QString>

// The dashboard's figures over a list of history records. Nothing is rounded; the caller formats.
struct DictationStats {
    static constexpr double typingWordsPerMinute = 40.0;
    static constexpr double speakingWordsPerMinute = 150.0; // when a record has no audio duration

    qint64 totalDictations = 0;
    qint64 wordsToday = 0;
    qint64 wordsThisWeek = 0;
    qint64 wordsTotal = 0;
    double spokenSecondsTotal = 0;
    double estimatedSavedSeconds = 0;
    QMap<QString, double> averageTranscriptionSecondsByBackend;

    bool operator==(const DictationStats&) const = default;

    // Days and weeks are those of `calendar` around `now`. Every record counts, whatever its insertion
    // status.
    static DictationStats compute(const QList<DictationHistoryItem>& items, const QDateTime& now,
                                  const DictationCalendar& calendar);
    // Runs of characters that are not Unicode white space (no-break spaces and line breaks included).
    static qint64 wordCount(const QString& text);
};
