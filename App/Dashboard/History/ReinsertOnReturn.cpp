#include "Dashboard/History/ReinsertOnReturn.h"

#include "Core/AppState.h"
#include "Core/Application.h"

#include <QGuiApplication>
#include <QWindow>

ReinsertOnReturn::ReinsertOnReturn(Application& app, QObject* parent)
    : QObject(parent)
    , m_app(app)
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ReinsertOnReturn::pasteIfReturned);
}

void ReinsertOnReturn::request(const DictationHistoryItem& item)
{
    m_waiting = item;
    //: Status message after Reinsert in the dashboard's history
    m_app.state().setStatusMessage(tr("Switch to the application to paste into"));
    pasteIfReturned();
}

void ReinsertOnReturn::pasteIfReturned()
{
    // None of Lumo's windows has the focus: another application has it, the one the user went back to.
    if (!m_waiting || QGuiApplication::focusWindow()) {
        return;
    }
    const DictationHistoryItem item = *std::exchange(m_waiting, std::nullopt);
    m_app.reinsertTranscript(item);
}
