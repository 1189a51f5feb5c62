#include "Platform/X11/X11ActiveWindowWatcher.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Windows.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

X11ActiveWindowWatcher::X11ActiveWindowWatcher(QObject* parent)
    : ActiveWindowWatcher(parent)
    , m_display(std::make_unique<X11Connection>())
{
    if (!m_display->isOpen()) {
        return;
    }
    m_activeAtom = m_display->atom("_NET_ACTIVE_WINDOW");
    // Event masks are per client: this connection's selection leaves everyone else's as it was.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(m_display->get(), m_display->rootWindow(), XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_display->get());
    m_notifier = new QSocketNotifier(m_display->fileDescriptor(), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &X11ActiveWindowWatcher::readEvents);
    m_lastSeen = readActiveWindow();
}

X11ActiveWindowWatcher::~X11ActiveWindowWatcher() = default;

quint32 X11ActiveWindowWatcher::activeWindow()
{
    return m_notifier ? readActiveWindow() : 0;
}

quint32 X11ActiveWindowWatcher::readActiveWindow()
{
    const quint32 window = X11Windows::frontmostWindow(*m_display);
    // Waiting for the reply may have queued events that the socket will not announce again.
    QMetaObject::invokeMethod(this, &X11ActiveWindowWatcher::readEvents, Qt::QueuedConnection);
    return window;
}

void X11ActiveWindowWatcher::readEvents()
{
    if (!m_notifier) {
        return;
    }
    bool activeChanged = false;
    while (const auto event = xcbReply(xcb_poll_for_event(m_display->get()))) {
        if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) {
            continue;
        }
        const auto* property = reinterpret_cast<const xcb_property_notify_event_t*>(event.get());
        activeChanged = activeChanged || property->atom == m_activeAtom;
    }
    if (m_display->error()) {
        delete m_notifier;
        m_notifier = nullptr;
        return;
    }
    if (!activeChanged) {
        return;
    }
    const quint32 window = readActiveWindow();
    if (window != m_lastSeen) {
        m_lastSeen = window;
        Q_EMIT activeWindowChanged();
    }
}
