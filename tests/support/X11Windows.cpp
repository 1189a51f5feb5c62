#include "X11Windows.h"

#include "Platform/X11/X11Connection.h"

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

struct X11Windows::Impl {
    xcb_connection_t* connection = nullptr;
    xcb_window_t root = 0;

    xcb_atom_t atom(const char* name)
    {
        auto answer = xcbReply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
            nullptr));
        return answer ? answer->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
    }

    // At most `longs` 32-bit units of it.
    QByteArray property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type, uint32_t longs = 1024)
    {
        auto answer = xcbReply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, type, 0, longs), nullptr));
        if (!answer) {
            return {};
        }
        return QByteArray(static_cast<const char*>(xcb_get_property_value(answer.get())),
                          xcb_get_property_value_length(answer.get()));
    }

    QList<xcb_window_t> children(xcb_window_t window)
    {
        auto answer = xcbReply(xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr));
        if (!answer) {
            return {};
        }
        const xcb_window_t* list = xcb_query_tree_children(answer.get());
        return QList<xcb_window_t>(list, list + xcb_query_tree_children_length(answer.get()));
    }

    void collect(xcb_window_t window, QList<xcb_window_t>& all)
    {
        for (const xcb_window_t child : children(window)) {
            all.append(child);
            collect(child, all);
        }
    }

    QString windowClass(xcb_window_t window)
    {
        // WM_CLASS holds the instance name and the class name, each ending in a NUL.
        const QList<QByteArray> parts = property(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING).split('\0');
        return parts.size() >= 2 ? QString::fromUtf8(parts.at(1)) : QString();
    }

    QString title(xcb_window_t window)
    {
        const QByteArray name = property(window, atom("_NET_WM_NAME"), atom("UTF8_STRING"));
        return QString::fromUtf8(name.isEmpty() ? property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : name);
    }

    XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_window_t window)
    {
        return xcbReply(xcb_get_window_attributes_reply(
            connection, xcb_get_window_attributes(connection, window), nullptr));
    }
};

X11Windows::X11Windows()
    : m_impl(std::make_unique<Impl>())
{
    int screenNumber = 0;
    m_impl->connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_impl->connection)) {
        return;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_impl->connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem) {
        m_impl->root = screens.data->root;
    }
}

X11Windows::~X11Windows()
{
    xcb_disconnect(m_impl->connection);
}

bool X11Windows::isConnected() const
{
    return !xcb_connection_has_error(m_impl->connection) && m_impl->root != 0;
}

QList<quint32> X11Windows::windowsOfClass(const QString& windowClass)
{
    QList<xcb_window_t> all;
    m_impl->collect(m_impl->root, all);
    QList<quint32> matching;
    for (const xcb_window_t window : all) {
        if (m_impl->windowClass(window) == windowClass) {
            matching.append(window);
        }
    }
    return matching;
}

QList<quint32> X11Windows::viewableWindows(const QString& windowClass, const QString& title)
{
    QList<quint32> viewable;
    for (const quint32 window : windowsOfClass(windowClass)) {
        if (m_impl->title(window) == title && isViewable(window)) {
            viewable.append(window);
        }
    }
    return viewable;
}

bool X11Windows::isViewable(quint32 window)
{
    const auto attributes = m_impl->attributes(window);
    return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool X11Windows::isOverrideRedirect(quint32 window)
{
    const auto attributes = m_impl->attributes(window);
    return attributes && attributes->override_redirect;
}

bool X11Windows::isDescendant(quint32 window, quint32 ancestor)
{
    QList<xcb_window_t> below;
    m_impl->collect(ancestor, below);
    return below.contains(window);
}

std::optional<QRect> X11Windows::geometryOnScreen(quint32 window)
{
    xcb_connection_t* connection = m_impl->connection;
    auto geometry =
        xcbReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    auto origin = xcbReply(xcb_translate_coordinates_reply(
        connection, xcb_translate_coordinates(connection, window, m_impl->root, 0, 0), nullptr));
    if (!geometry || !origin) {
        return std::nullopt;
    }
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<double> X11Windows::shownLightness(quint32 window)
{
    xcb_connection_t* connection = m_impl->connection;
    auto geometry =
        xcbReply(xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
    if (!geometry || geometry->depth != 24 || geometry->width == 0 || geometry->height == 0) {
        return std::nullopt;
    }
    auto image = xcbReply(xcb_get_image_reply(connection,
                                              xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, 0,
                                                            0, geometry->width, geometry->height, ~0U),
                                              nullptr));
    const qsizetype pixels = qsizetype(geometry->width) * geometry->height;
    if (!image || xcb_get_image_data_length(image.get()) < pixels * 4) {
        return std::nullopt;
    }
    // 24 bits of colour in 32 per pixel: blue, green, red and an unused byte.
    const uint8_t* data = xcb_get_image_data(image.get());
    double sum = 0;
    for (qsizetype at = 0; at < pixels; ++at) {
        const uint8_t* pixel = data + at * 4;
        const auto [least, most] = std::minmax({pixel[0], pixel[1], pixel[2]});
        sum += (least + most) / 510.0;
    }
    return sum / double(pixels);
}

QList<QSize> X11Windows::iconSizes(quint32 window)
{
    // _NET_WM_ICON: for each image its width and height, then its pixels, all as CARDINALs.
    constexpr uint32_t wholeProperty = 1U << 22;
    const QByteArray icons =
        m_impl->property(window, m_impl->atom("_NET_WM_ICON"), XCB_ATOM_CARDINAL, wholeProperty);
    const auto* values = reinterpret_cast<const uint32_t*>(icons.constData());
    const qsizetype count = icons.size() / qsizetype(sizeof(uint32_t));
    QList<QSize> sizes;
    for (qsizetype at = 0; at + 2 <= count;) {
        const QSize size(int(values[at]), int(values[at + 1]));
        at += 2 + qsizetype(size.width()) * size.height();
        if (at > count) {
            break;
        }
        sizes.append(size);
    }
    return sizes;
}

quint32 X11Windows::windowUnderPointer()
{
    xcb_window_t under = XCB_WINDOW_NONE;
    for (xcb_window_t window = m_impl->root; window != XCB_WINDOW_NONE;) {
        auto answer = xcbReply(xcb_query_pointer_reply(
            m_impl->connection, xcb_query_pointer(m_impl->connection, window), nullptr));
        window = answer ? answer->child : xcb_window_t(XCB_WINDOW_NONE);
        if (window != XCB_WINDOW_NONE) {
            under = window;
        }
    }
    return under;
}

quint32 X11Windows::activeWindow()
{
    const QByteArray active =
        m_impl->property(m_impl->root, m_impl->atom("_NET_ACTIVE_WINDOW"), XCB_ATOM_WINDOW, 1);
    uint32_t window = 0;
    if (active.size() == sizeof(window)) {
        std::memcpy(&window, active.constData(), sizeof(window));
    }
    return window;
}

std::optional<quint32> X11Windows::trayOwner()
{
    auto answer = xcbReply(xcb_get_selection_owner_reply(
        m_impl->connection, xcb_get_selection_owner(m_impl->connection, m_impl->atom("_NET_SYSTEM_TRAY_S0")),
        nullptr));
    if (!answer || answer->owner == XCB_WINDOW_NONE) {
        return std::nullopt;
    }
    return answer->owner;
}

void X11Windows::requestActivation(quint32 window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_impl->atom("_NET_ACTIVE_WINDOW");
    // From a pager or taskbar, which a window manager obeys as it obeys the user.
    event.data.data32[0] = 2;
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_impl->connection, 0, m_impl->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_impl->connection);
}

void X11Windows::requestClose(quint32 window)
{
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = m_impl->atom("WM_PROTOCOLS");
    event.data.data32[0] = m_impl->atom("WM_DELETE_WINDOW");
    event.data.data32[1] = XCB_CURRENT_TIME;
    xcb_send_event(m_impl->connection, 0, window, XCB_EVENT_MASK_NO_EVENT,
                   reinterpret_cast<const char*>(&event));
    xcb_flush(m_impl->connection);
    // A round trip, so the event has reached the server when this returns.
    std::free(
        xcb_get_input_focus_reply(m_impl->connection, xcb_get_input_focus(m_impl->connection), nullptr));
}
