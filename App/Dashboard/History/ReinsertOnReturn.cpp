#include "Dashboard/History/ReinsertOnReturn.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Core/DiagnosticsLog.h"

#include "Platform/ActiveWindowWatcher.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QWindow>

namespace {
bool isModifier(int key)
{
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_Hyper_L:
    case Qt::Key_Hyper_R:
        return true;
    default:
        return false;
    }
}
} // namespace

ReinsertOnReturn::ReinsertOnReturn(Application& app, std::chrono::milliseconds expiry, QObject* parent)
    : QObject(parent)
    , m_app(app)
{
    m_expiry.setSingleShot(true);
    m_expiry.setTimerType(Qt::PreciseTimer);
    m_expiry.setInterval(expiry);
    connect(&m_expiry, &QTimer::timeout, this, [this] {
        //: Status message when a reinsert from the dashboard's history waited too long
        expire(tr("Reinsert expired; nothing was pasted"),
               QStringLiteral("Reinsert expired: no other application took the focus within %1 s; "
                              "nothing was pasted")
                   .arg(m_expiry.intervalAsDuration().count() / 1000.0));
    });
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &ReinsertOnReturn::pasteIfReturned);
    connect(&app.state(), &AppState::isStartingChanged, this, [this] {
        if (m_waiting && m_app.state().isStarting()) {
            //: Status message when something else was done before a reinsert from the history could paste
            expire(tr("Reinsert cancelled; nothing was pasted"),
                   QStringLiteral("Reinsert cancelled: a dictation began; nothing was pasted"));
        }
    });
}

void ReinsertOnReturn::request(const DictationHistoryItem& item)
{
    startWaiting(item);
    //: Status message after Reinsert in the dashboard's history
    m_app.showStatus(tr("Switch to the application to paste into"));
    pasteIfReturned();
}

void ReinsertOnReturn::requestInto(const DictationHistoryItem& item, ActiveWindowWatcher& holder,
                                   quint32 window)
{
    startWaiting(item);
    m_holder = &holder;
    m_window = window;
    connect(&holder, &ActiveWindowWatcher::activeWindowChanged, this, &ReinsertOnReturn::pasteIfReturned);
    pasteIfReturned();
}

void ReinsertOnReturn::startWaiting(const DictationHistoryItem& item)
{
    stopWaiting();
    m_waiting = item;
    m_expiry.start();
    // Whatever the user does next in Lumo's windows is another action than going back.
    qApp->installEventFilter(this);
}

bool ReinsertOnReturn::eventFilter(QObject* watched, QEvent* event)
{
    const bool action =
        event->type() == QEvent::MouseButtonPress ||
        (event->type() == QEvent::KeyPress && !isModifier(static_cast<QKeyEvent*>(event)->key()));
    if (action && m_waiting) {
        //: Status message when something else was done before a reinsert from the history could paste
        expire(tr("Reinsert cancelled; nothing was pasted"),
               QStringLiteral("Reinsert cancelled: another action in Lumo came first; nothing was pasted"));
    }
    return QObject::eventFilter(watched, event);
}

void ReinsertOnReturn::pasteIfReturned()
{
    // The window waited for has the keyboard; or, waiting for any, none of Lumo's windows has the focus:
    // another application has it, the one the user went back to.
    const bool returned = m_holder ? m_holder->activeWindow() == m_window : !QGuiApplication::focusWindow();
    if (!m_waiting || !returned) {
        return;
    }
    const DictationHistoryItem item = *m_waiting;
    stopWaiting();
    m_app.reinsertTranscript(item);
}

void ReinsertOnReturn::expire(const QString& status, const QString& logLine)
{
    stopWaiting();
    m_app.showStatus(status);
    m_app.log().log(logLine);
}

void ReinsertOnReturn::stopWaiting()
{
    m_waiting.reset();
    m_expiry.stop();
    qApp->removeEventFilter(this);
    if (m_holder) {
        disconnect(m_holder, nullptr, this, nullptr);
    }
    m_holder.clear();
    m_window = 0;
}
