#include "Core/HistoryOperations.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"

#include "DictationHistory/DictationHistoryMovedAside.h"

#include <QPointer>

HistoryOperations::HistoryOperations(AppState& state, AppServices& services, DiagnosticsLog& log,
                                     QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
{
}

DictationHistoryStore HistoryOperations::makeStore(qint64 limit)
{
    DictationHistoryStore store(DictationHistoryStore::defaultFilePath(), limit);
    store.setMovedAsideHandler([self = QPointer(this)](const DictationHistoryMovedAside& movedAside) {
        if (self) {
            self->m_state.setLastError(movedAside.description());
            self->m_log.log(QStringLiteral("History file moved aside: ") + movedAside.description());
        }
    });
    return store;
}

QCoro::Task<void> HistoryOperations::reloadHistory()
{
    const QPointer<HistoryOperations> self(this);
    const DictationHistoryStore store = m_services.historyStore;
    QList<DictationHistoryItem> items;
    try {
        items = co_await store.listRecent();
    } catch (const std::exception& error) {
        if (self) {
            const QString description = describeError(error);
            m_state.setLastError(description);
            m_log.log(QStringLiteral("History load failed: ") + description);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    m_state.setHistoryItems(std::move(items));
    m_log.log(QStringLiteral("History loaded. itemCount=%1").arg(m_state.historyItems().size()));
}
