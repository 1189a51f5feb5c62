#pragma once

#include "DictationHistory/DictationHistoryStore.h"

#include <QCoro/QCoroTask>
#include <QObject>

class AppState;
class DiagnosticsLog;
struct AppServices;

// The dictation history as the windows see it: AppState.historyItems, loaded from the history store.
class HistoryOperations : public QObject {
    Q_OBJECT
public:
    HistoryOperations(AppState& state, AppServices& services, DiagnosticsLog& log, QObject* parent = nullptr);

    // A store over the default history file keeping `limit` items. A history file that could not be read and
    // was moved aside is logged and shown as the last error.
    DictationHistoryStore makeStore(qint64 limit);

    // Loads the recent items into AppState.historyItems and logs their number; a failure keeps the old items
    // and sets the last error.
    [[nodiscard]] QCoro::Task<void> reloadHistory();

private:
    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
};
