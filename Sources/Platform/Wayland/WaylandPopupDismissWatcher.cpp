#include "Platform/Wayland/WaylandPopupDismissWatcher.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWindow>

WaylandPopupDismissWatcher::~WaylandPopupDismissWatcher()
{
    stop();
}

bool WaylandPopupDismissWatcher::start()
{
    stop();
    m_watching = true;
    m_hadFocus = QGuiApplication::focusWindow() != nullptr;
    m_focus =
        connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, &WaylandPopupDismissWatcher::focusMoved);
    qGuiApp->installEventFilter(this);
    return true;
}

void WaylandPopupDismissWatcher::stop()
{
    if (!m_watching) {
        return;
    }
    m_watching = false;
    disconnect(m_focus);
    if (qGuiApp) {
        qGuiApp->removeEventFilter(this);
    }
}

void WaylandPopupDismissWatcher::focusMoved(QWindow* window)
{
    if (window != nullptr) {
        m_hadFocus = true;
    } else if (m_hadFocus) {
        QTimer::singleShot(0, this, &WaylandPopupDismissWatcher::judgeFocusLoss);
    }
}

void WaylandPopupDismissWatcher::judgeFocusLoss()
{
    if (m_watching && QGuiApplication::focusWindow() == nullptr) {
        Q_EMIT clickedElsewhere();
    }
}

// A key reaches a window first and its widgets after: the window's turn sees each press once. The key goes on
// to the popup as it would without the watch.
bool WaylandPopupDismissWatcher::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && watched->isWindowType() &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        Q_EMIT escapePressed();
    }
    return PopupDismissWatcher::eventFilter(watched, event);
}
