#pragma once

#include "Core/PendingDictationHistoryEntry.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "DictationHistory/DictationInsertionStatus.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>

#include <functional>

class AppState;
class DiagnosticsLog;
struct AppServices;

// The dictation history as the windows see it: AppState.historyItems, loaded from the history store; the
// saving of each finished dictation; and what the windows do with an item.
class HistoryOperations : public QObject {
    Q_OBJECT
public:
    HistoryOperations(AppState& state, AppServices& services, DiagnosticsLog& log, QObject* parent = nullptr);

    // A store over the default history file keeping `limit` items. A history file that could not be read and
    // was moved aside is logged and shown as the last error, and so is a change that may not be on the disk
    // yet.
    DictationHistoryStore makeStore(qint64 limit);

    // Loads the recent items into AppState.historyItems and logs their number; a failure keeps the old items
    // and sets the last error.
    [[nodiscard]] QCoro::Task<void> reloadHistory();

    // Adds the finished dictation to the history with the insertion status its paste step reported, then
    // reloads the history. A failed write is logged and shown as the last error.
    [[nodiscard]] QCoro::Task<void> savePendingHistory(PendingDictationHistoryEntry entry,
                                                       DictationInsertionStatus insertionStatus);

    // Pastes the item's cleaned text (else its raw text) at the cursor, whatever the automatic-paste setting
    // says, and makes it the last transcript.
    void reinsertTranscript(const DictationHistoryItem& item);
    // Start the removal and return at once; the history is reloaded when the store has finished, or the
    // last error says why it could not.
    void deleteHistoryItem(const DictationHistoryItem& item);
    void clearHistory();

private:
    static QCoro::Task<void> remove(QPointer<HistoryOperations> self,
                                    std::function<QCoro::Task<void>(DictationHistoryStore)> removal);

    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
};
