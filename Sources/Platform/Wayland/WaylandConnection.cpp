#include "Platform/Wayland/WaylandConnection.h"

#include "Platform/Wayland/WaylandEventThread.h"

#include <QMetaObject>
#include <QSocketNotifier>

#include <wayland-client.h>

#include <cerrno>
#include <cstring>

#include <poll.h>

WaylandConnection::WaylandConnection(const QString& display, QObject* parent)
    : QObject(parent)
{
    const QByteArray name = display.toLocal8Bit();
    m_display = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!m_display) {
        return;
    }
    static const wl_registry_listener registryListener{&handleGlobal, &handleGlobalRemove};
    m_registry = wl_display_get_registry(m_display);
    wl_registry_add_listener(m_registry, &registryListener, this);
    if (wl_display_roundtrip(m_display) < 0) {
        m_failed = true;
        return;
    }
    m_notifier = new QSocketNotifier(wl_display_get_fd(m_display), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &WaylandConnection::readEvents);
}

WaylandConnection::~WaylandConnection()
{
    close();
}

bool WaylandConnection::isReachable(const QString& display)
{
    const QByteArray name = display.toLocal8Bit();
    wl_display* connection = wl_display_connect(name.isEmpty() ? nullptr : name.constData());
    if (!connection) {
        return false;
    }
    const bool answers = wl_display_roundtrip(connection) >= 0;
    wl_display_disconnect(connection);
    return answers;
}

void WaylandConnection::close()
{
    m_eventThread.reset();
    delete m_notifier;
    m_notifier = nullptr;
    if (m_seat) {
        wl_seat_destroy(m_seat);
        m_seat = nullptr;
    }
    if (m_registry) {
        wl_registry_destroy(m_registry);
        m_registry = nullptr;
    }
    if (m_display) {
        wl_display_disconnect(m_display);
        m_display = nullptr;
    }
}

std::optional<WaylandConnection::Global> WaylandConnection::global(const char* interface) const
{
    for (const Global& global : m_globals) {
        if (global.interface == interface) {
            return global;
        }
    }
    return std::nullopt;
}

void* WaylandConnection::bind(const wl_interface* interface, quint32 maxVersion)
{
    const std::optional<Global> found = isOpen() ? global(interface->name) : std::nullopt;
    if (!found) {
        return nullptr;
    }
    return wl_registry_bind(m_registry, found->name, interface, qMin(found->version, maxVersion));
}

wl_seat* WaylandConnection::seat()
{
    if (!m_seat) {
        m_seat = static_cast<wl_seat*>(bind(&wl_seat_interface, 1));
    }
    return m_seat;
}

WaylandEventThread* WaylandConnection::eventThread()
{
    if (!m_eventThread && isOpen()) {
        // From now on the thread reads the socket; the main queue is dispatched when it says so.
        m_notifier->setEnabled(false);
        m_eventThread = std::make_unique<WaylandEventThread>(m_display, [this] {
            QMetaObject::invokeMethod(this, &WaylandConnection::dispatchPending, Qt::QueuedConnection);
        });
    }
    return m_eventThread.get();
}

bool WaylandConnection::roundtrip()
{
    if (!isOpen()) {
        return false;
    }
    wl_display_roundtrip(m_display);
    // The roundtrip may have read events of the thread's queue: they are handled before it returns.
    if (m_eventThread) {
        m_eventThread->drain();
    }
    return checkError();
}

void WaylandConnection::flush()
{
    if (isOpen()) {
        wl_display_flush(m_display);
    }
}

void WaylandConnection::readEvents()
{
    readAvailable(m_display, nullptr);
    checkError();
}

void WaylandConnection::dispatchPending()
{
    if (isOpen()) {
        wl_display_dispatch_pending(m_display);
        wl_display_flush(m_display);
        checkError();
    }
}

bool WaylandConnection::readAvailable(wl_display* display, wl_event_queue* queue)
{
    const auto dispatch = [display, queue] {
        const int dispatched =
            queue ? wl_display_dispatch_queue_pending(display, queue) : wl_display_dispatch_pending(display);
        // What the handlers asked goes out now.
        wl_display_flush(display);
        return dispatched >= 0;
    };
    // Events read by another thread meanwhile are handled first; reading waits until there are none.
    while ((queue ? wl_display_prepare_read_queue(display, queue) : wl_display_prepare_read(display)) != 0) {
        if (!dispatch()) {
            return false;
        }
    }
    // Another thread may have read what made the socket readable: poll() says whether anything is left.
    pollfd socket{wl_display_get_fd(display), POLLIN, 0};
    if (::poll(&socket, 1, 0) > 0) {
        if (wl_display_read_events(display) < 0) {
            return false;
        }
    } else {
        wl_display_cancel_read(display);
    }
    return dispatch();
}

bool WaylandConnection::checkError()
{
    if (!isOpen()) {
        return false;
    }
    const int error = wl_display_get_error(m_display);
    if (error == 0) {
        return true;
    }
    const QString reason = error == EPROTO ? QStringLiteral("the compositor reported a protocol error")
                                           : QString::fromLocal8Bit(std::strerror(error));
    // The proxies of the owners stay valid until they destroy them; only reading stops.
    m_failed = true;
    m_notifier->setEnabled(false);
    m_globals.clear();
    // Later: the caller may be inside an event handler of a proxy its owner would now destroy.
    QMetaObject::invokeMethod(
        this, [this, reason] { Q_EMIT connectionLost(reason); }, Qt::QueuedConnection);
    return false;
}

void WaylandConnection::handleGlobal(void* data, wl_registry*, uint32_t name, const char* interface,
                                     uint32_t version)
{
    static_cast<WaylandConnection*>(data)->m_globals.append({name, QByteArray(interface), version});
}

void WaylandConnection::handleGlobalRemove(void* data, wl_registry*, uint32_t name)
{
    auto* self = static_cast<WaylandConnection*>(data);
    self->m_globals.removeIf([name](const Global& global) { return global.name == name; });
}
