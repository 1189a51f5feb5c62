#include "MapNotifyProbe.h"

#include "Platform/X11/X11Connection.h"

#include <QList>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>
#include <poll.h>

struct MapNotifyProbe::Connection {
    xcb_connection_t* connection = nullptr;

    ~Connection() { xcb_disconnect(connection); }

    // WM_CLASS holds the instance and then the class, each ended by a NUL.
    QString windowClass(xcb_window_t window) const
    {
        const auto answer = xcbReply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 256),
            nullptr));
        if (!answer) {
            return {};
        }
        const QByteArray value(static_cast<const char*>(xcb_get_property_value(answer.get())),
                               xcb_get_property_value_length(answer.get()));
        return QString::fromLatin1(value.split('\0').value(1));
    }
};

MapNotifyProbe::MapNotifyProbe()
    : m_connection(std::make_unique<Connection>())
{
    m_connection->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_connection->connection)) {
        return;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection->connection)).data->root;
    // Event masks are per client: this connection's selection leaves everyone else's as it was.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection->connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(m_connection->connection);
}

MapNotifyProbe::~MapNotifyProbe() = default;

bool MapNotifyProbe::isConnected() const
{
    return xcb_connection_has_error(m_connection->connection) == 0;
}

void MapNotifyProbe::clear()
{
    while (const auto event = xcbReply(xcb_poll_for_event(m_connection->connection))) {
    }
}

std::optional<double> MapNotifyProbe::millisecondsUntilMapped(const QElapsedTimer& clock,
                                                              const QString& windowClass, int limitMs,
                                                              quint32 except)
{
    const qint64 limitNs = clock.nsecsElapsed() + qint64(limitMs) * 1'000'000;
    while (isConnected()) {
        while (const auto event = xcbReply(xcb_poll_for_event(m_connection->connection))) {
            if ((event->response_type & 0x7f) != XCB_MAP_NOTIFY) {
                continue;
            }
            const double heardAt = double(clock.nsecsElapsed()) / 1e6;
            const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event.get());
            if (map->override_redirect && map->window != except &&
                m_connection->windowClass(map->window) == windowClass) {
                return heardAt;
            }
        }
        const qint64 leftNs = limitNs - clock.nsecsElapsed();
        if (leftNs <= 0) {
            return std::nullopt;
        }
        pollfd watched{xcb_get_file_descriptor(m_connection->connection), POLLIN, 0};
        ::poll(&watched, 1, int(std::min<qint64>(leftNs / 1'000'000 + 1, limitMs)));
    }
    return std::nullopt;
}
