#include "Core/HistoryOperations.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"

#include "DictationHistory/DictationHistoryMovedAside.h"
#include "Foundation/Detached.h"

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
    store.setUnconfirmedHandler(
        [self = QPointer(this)](const AtomicFile::DurabilityUnconfirmed& unconfirmed) {
            if (self) {
                self->m_log.log(QStringLiteral("History saved, but it may not be on the disk yet: ") +
                                unconfirmed.description());
                //: Last error when the history was saved but the disk did not confirm it; %1 says why
                self->m_state.setLastError(tr("The history was saved, but may not be on the disk yet: %1")
                                               .arg(unconfirmed.description()));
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

QCoro::Task<void> HistoryOperations::savePendingHistory(PendingDictationHistoryEntry entry,
                                                        DictationInsertionStatus insertionStatus)
{
    const QPointer<HistoryOperations> self(this);
    const TranscriptionResult& raw = entry.rawResult;
    // Named outside the co_await statement: g++ 12 destroys a temporary of a conditional there twice.
    const std::optional<QString> cleaned = entry.outcome.usedLLM && entry.outcome.text != raw.text
                                               ? std::optional(entry.outcome.text)
                                               : std::nullopt;
    const DictationHistoryStore store = m_services.historyStore;
    try {
        co_await store.add(raw.text, cleaned, raw.backend, entry.modeName, entry.targetAppName,
                           raw.detectedLanguage, entry.requestedLanguage, raw.audioDurationSeconds,
                           raw.elapsedSeconds, insertionStatus);
    } catch (const std::exception& error) {
        if (self) {
            const QString description = describeError(error);
            m_state.setLastError(description);
            m_log.log(QStringLiteral("History save failed: ") + description);
        }
        co_return;
    }
    if (!self) {
        co_return;
    }
    co_await reloadHistory();
    if (self) {
        m_log.log(QStringLiteral("History saved. insertionStatus=") + rawValue(insertionStatus));
    }
}

void HistoryOperations::reinsertTranscript(const DictationHistoryItem& item)
{
    const QString text = item.shownText();
    // Whether the application took it is not shown: the text is in the history either way.
    const auto paste = [](QCoro::Task<PasteOutcome> pasting) -> QCoro::Task<void> {
        co_await std::move(pasting);
    };
    startDetached(paste(m_services.desktop.paster->pasteAtCursor(text)), QStringLiteral("reinsert"));
    m_state.setLastTranscript(text);
    //: Status message
    m_state.setStatusMessage(tr("Reinserted from history"));
}

void HistoryOperations::deleteHistoryItem(const DictationHistoryItem& item)
{
    // Whether an item was removed does not matter: the reload shows what is left.
    const auto deleteItem = [](QUuid id, DictationHistoryStore store) -> QCoro::Task<void> {
        co_await store.delete_(id);
    };
    startDetached(remove(this, std::bind_front(deleteItem, item.id)), QStringLiteral("history delete"));
}

void HistoryOperations::clearHistory()
{
    startDetached(remove(this, [](DictationHistoryStore store) { return store.clear(); }),
                  QStringLiteral("history clear"));
}

QCoro::Task<void> HistoryOperations::remove(QPointer<HistoryOperations> self,
                                            std::function<QCoro::Task<void>(DictationHistoryStore)> removal)
{
    if (!self) {
        co_return;
    }
    const DictationHistoryStore store = self->m_services.historyStore;
    try {
        co_await removal(store);
    } catch (const std::exception& error) {
        if (self) {
            self->m_state.setLastError(describeError(error));
        }
        co_return;
    }
    if (self) {
        co_await self->reloadHistory();
    }
}
