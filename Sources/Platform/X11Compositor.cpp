#include "Platform/X11Compositor.h"

#include "Platform/QtX11Connection.h"

#include <QByteArray>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace X11Compositor {

namespace {

template <typename T> using XcbReply = std::unique_ptr<T, decltype(&std::free)>;

} // namespace

bool isRunning()
{
    const std::optional<QtX11Connection> x11 = QtX11Connection::get();
    if (!x11) {
        return false;
    }
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11->screen);
    const XcbReply<xcb_intern_atom_reply_t> atom(
        xcb_intern_atom_reply(x11->connection,
                              xcb_intern_atom(x11->connection, 1, name.size(), name.constData()), nullptr),
        &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const XcbReply<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(x11->connection, xcb_get_selection_owner(x11->connection, atom->atom),
                                      nullptr),
        &std::free);
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace X11Compositor
