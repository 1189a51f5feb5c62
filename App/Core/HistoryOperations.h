#pragma once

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

    // Loads the recent items into AppState.historyItems and logs their number; a failure keeps the old items
    // and sets the last error.
    [[nodiscard]] QCoro::Task<void> reloadHistory();

private:
    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
};
