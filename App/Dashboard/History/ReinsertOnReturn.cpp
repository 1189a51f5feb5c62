#include "Dashboard/History/ReinsertOnReturn.h"

#include "Core/AppState.h"
#include "Core/HistoryOperations.h"

#include <QGuiApplication>
#include <QWindow>

ReinsertOnReturn::ReinsertOnReturn(HistoryOperations& history, AppState& state, QObject* parent)
    : QObject(parent)
    , m_history(history)
    , m_state(state)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ReinsertOnReturn::pasteIfReturned);
}

ReinsertOnReturn* ReinsertOnReturn::of(HistoryOperations& history, AppState& state)
{
    auto* shared = history.findChild<ReinsertOnReturn*>(QString(), Qt::FindDirectChildrenOnly);
    return shared ? shared : new ReinsertOnReturn(history, state, &history);
}

void ReinsertOnReturn::request(const DictationHistoryItem& item)
{
    m_waiting = item;
    //: Status message after Reinsert in the dashboard's history
    m_state.setStatusMessage(tr("Switch to the application to paste into"));
    pasteIfReturned();
}

void ReinsertOnReturn::pasteIfReturned()
{
    // None of Lumo's windows has the focus: another application has it, the one the user went back to.
    if (!m_waiting || QGuiApplication::focusWindow()) {
        return;
    }
    const DictationHistoryItem item = *std::exchange(m_waiting, std::nullopt);
    m_history.reinsertTranscript(item);
}
