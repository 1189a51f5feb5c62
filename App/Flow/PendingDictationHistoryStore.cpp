#include "Flow/PendingDictationHistoryStore.h"

#include <algorithm>

void PendingDictationHistoryStore::replace(PendingDictationHistoryEntry entry)
{
    m_entries.append(std::move(entry));
    if (m_entries.size() > capacity) {
        m_entries.remove(0, m_entries.size() - capacity);
    }
}

std::optional<PendingDictationHistoryEntry> PendingDictationHistoryStore::take(qint64 generation)
{
    const auto found = std::find_if(
        m_entries.cbegin(), m_entries.cend(),
        [generation](const PendingDictationHistoryEntry& entry) { return entry.generation == generation; });
    if (found == m_entries.cend()) {
        return std::nullopt;
    }
    return m_entries.takeAt(found - m_entries.cbegin());
}
