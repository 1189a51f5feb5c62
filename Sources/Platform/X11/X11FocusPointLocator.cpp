#include "Platform/X11/X11FocusPointLocator.h"

#include "Platform/NativePixels.h"
#include "Platform/X11/QtX11Connection.h"

#include <QRectF>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T> XcbReply<T> reply(T* raw)
{
    return XcbReply<T>(raw, &std::free);
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    const auto answer = reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, std::strlen(name), name), nullptr));
    return answer ? answer->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t activeWindow(const QtX11Connection& x11)
{
    const xcb_atom_t property = atom(x11.connection, "_NET_ACTIVE_WINDOW");
    if (property == XCB_ATOM_NONE) {
        return XCB_WINDOW_NONE;
    }
    const auto answer = reply(xcb_get_property_reply(
        x11.connection, xcb_get_property(x11.connection, 0, x11.root, property, XCB_ATOM_WINDOW, 0, 1),
        nullptr));
    if (!answer || answer->type != XCB_ATOM_WINDOW || xcb_get_property_value_length(answer.get()) < 4) {
        return XCB_WINDOW_NONE;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(answer.get()));
}

// The window's rectangle on the root window, in device pixels.
std::optional<QRectF> frameOnRoot(const QtX11Connection& x11, xcb_window_t window)
{
    const auto geometry =
        reply(xcb_get_geometry_reply(x11.connection, xcb_get_geometry(x11.connection, window), nullptr));
    const auto origin = reply(xcb_translate_coordinates_reply(
        x11.connection, xcb_translate_coordinates(x11.connection, window, x11.root, 0, 0), nullptr));
    if (!geometry || !origin) {
        return std::nullopt;
    }
    return QRectF(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

std::optional<QPointF> pointer(const QtX11Connection& x11)
{
    const auto answer =
        reply(xcb_query_pointer_reply(x11.connection, xcb_query_pointer(x11.connection, x11.root), nullptr));
    if (!answer || !answer->same_screen) {
        return std::nullopt;
    }
    return QPointF(answer->root_x, answer->root_y);
}

} // namespace

std::optional<QPointF> X11FocusPointLocator::focusPoint()
{
    const std::optional<QtX11Connection> x11 = QtX11Connection::get();
    if (!x11) {
        return std::nullopt;
    }
    std::optional<QPointF> native;
    if (const xcb_window_t window = activeWindow(*x11); window != XCB_WINDOW_NONE) {
        if (const std::optional<QRectF> frame = frameOnRoot(*x11, window)) {
            native = frame->center();
        }
    }
    if (!native) {
        native = pointer(*x11);
    }
    if (!native) {
        return std::nullopt;
    }
    return NativePixels::toLogical(*native, NativePixels::screens());
}
