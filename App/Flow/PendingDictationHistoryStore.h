#pragma once

#include "Intelligence/DictationModeProcessor.h"
#include "TranscriptionResult.h"

#include <QList>
#include <QString>

#include <optional>

// A finished dictation waiting to learn whether its text reached the cursor: what the engine and the mode
// made of it, parked under the dictation's generation until the flow has applied the result.
struct PendingDictationHistoryEntry {
    TranscriptionResult rawResult;
    DictationModeOutcome outcome;
    // The mode's display title when the dictation ran through it.
    QString modeName;
    // The displayed name of the application the dictation was meant for.
    std::optional<QString> targetAppName;
    // None for automatic language detection.
    std::optional<QString> requestedLanguage;
    qint64 generation = 0;
};

// The newest 16 pending entries, oldest first. Main thread only; nothing here waits.
class PendingDictationHistoryStore {
public:
    static constexpr qsizetype capacity = 16;

    // Appends the entry and drops the oldest beyond the capacity.
    void replace(PendingDictationHistoryEntry entry);
    // Removes and returns the entry of `generation`, and only that one: dictations overlap (one is recorded
    // while earlier ones are forged), so the entries of others may be parked in any order and each is taken
    // by its own dictation (a cancelled one takes its entry to throw it away).
    std::optional<PendingDictationHistoryEntry> take(qint64 generation);

    qsizetype size() const { return m_entries.size(); }

private:
    QList<PendingDictationHistoryEntry> m_entries;
};
