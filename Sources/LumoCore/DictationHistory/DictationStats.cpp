#include "DictationHistory/DictationStats.h"

#include <QTextBoundaryFinder>

#include <algorithm>

qint64 DictationStats::wordCount(const QString& text)
{
    qint64 words = 0;
    bool inWord = false;
    // Below U+0300 (where the combining marks begin) every character stands alone, but for a CR LF pair,
    // whose parts are both white space: most texts are counted without the grapheme search, which costs
    // several times as much, and come out the same.
    if (std::all_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() < 0x300; })) {
        for (const QChar c : text) {
            const bool isSpace = c.isSpace();
            if (!isSpace && !inWord) {
                ++words;
            }
            inWord = !isSpace;
        }
        return words;
    }
    // A user-perceived character is white space when its base is (a space may carry a combining mark).
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype start = 0; start < text.size();) {
        const qsizetype end = finder.toNextBoundary();
        const bool isSpace = QChar::isSpace(text.at(start).isHighSurrogate() && start + 1 < text.size()
                                                ? QChar::surrogateToUcs4(text.at(start), text.at(start + 1))
                                                : char32_t(text.at(start).unicode()));
        if (!isSpace && !inWord) {
            ++words;
        }
        inWord = !isSpace;
        start = end;
    }
    return words;
}

DictationStats DictationStats::compute(const QList<DictationHistoryItem>& items, const QDateTime& now,
                                       const DictationCalendar& calendar)
{
    DictationStats stats;
    QMap<QString, std::pair<double, qint64>> transcriptionTimes;
    // Turning a moment into a local date is the dear part: the bounds of today and of this week are turned
    // into moments once, and each item's moment is compared with them. Weeks are runs of seven days from the
    // calendar's first weekday, whatever their numbers.
    const QDate today = calendar.localDate(now);
    const QDate weekStart = today.addDays(-((today.dayOfWeek() - calendar.firstWeekday + 7) % 7));
    const auto within = [](const QDateTime& moment, const QDateTime& from, const QDateTime& until) {
        return from <= moment && moment < until;
    };
    const QDateTime todayFrom = today.startOfDay(calendar.timeZone);
    const QDateTime todayUntil = today.addDays(1).startOfDay(calendar.timeZone);
    const QDateTime weekFrom = weekStart.startOfDay(calendar.timeZone);
    const QDateTime weekUntil = weekStart.addDays(7).startOfDay(calendar.timeZone);
    for (const DictationHistoryItem& item : items) {
        const qint64 words = wordCount(item.cleanedTranscript.value_or(item.rawTranscript));
        stats.wordsTotal += words;
        if (within(item.createdAt, todayFrom, todayUntil)) {
            stats.wordsToday += words;
        }
        if (within(item.createdAt, weekFrom, weekUntil)) {
            stats.wordsThisWeek += words;
        }
        const double typingSeconds = double(words) / typingWordsPerMinute * 60.0;
        const double spokenSeconds =
            item.audioDurationSeconds.value_or(double(words) / speakingWordsPerMinute * 60.0);
        stats.spokenSecondsTotal += spokenSeconds;
        // Limited per record: one slow dictation does not eat the savings of the others.
        if (typingSeconds - spokenSeconds >= 0) {
            stats.estimatedSavedSeconds += typingSeconds - spokenSeconds;
        }
        auto& [total, count] = transcriptionTimes[item.backend];
        total += item.elapsedTranscriptionSeconds;
        ++count;
    }
    stats.totalDictations = items.size();
    for (auto it = transcriptionTimes.cbegin(); it != transcriptionTimes.cend(); ++it) {
        stats.averageTranscriptionSecondsByBackend.insert(it.key(), it->first / double(it->second));
    }
    return stats;
}
