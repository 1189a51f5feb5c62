#include "Flow/PendingDictationHistoryStore.h"

void PendingDictationHistoryStore::replace(PendingDictationHistoryEntry entry)
{
    m_entries.append(std::move(entry));
    if (m_entries.size() > capacity) {
        m_entries.remove(0, m_entries.size() - capacity);
    }
}

std::optional<PendingDictationHistoryEntry> PendingDictationHistoryStore::take(qint64 generation)
{
    while (!m_entries.isEmpty()) {
        PendingDictationHistoryEntry first = m_entries.takeFirst();
        if (first.generation == generation) {
            return first;
        }
    }
    return std::nullopt;
}
