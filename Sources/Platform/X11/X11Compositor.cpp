#include "Platform/X11/X11Compositor.h"

#include "Platform/X11/QtX11Connection.h"
#include "Platform/X11/X11Connection.h"

#include <QByteArray>

#include <xcb/xcb.h>

namespace X11Compositor {

bool isRunning()
{
    const std::optional<QtX11Connection> x11 = QtX11Connection::get();
    if (!x11) {
        return false;
    }
    xcb_connection_t* c = x11->connection;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(x11->screen);
    const auto atom =
        xcbReply(xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, name.size(), name.constData()), nullptr));
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return false;
    }
    const auto owner =
        xcbReply(xcb_get_selection_owner_reply(c, xcb_get_selection_owner(c, atom->atom), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

} // namespace X11Compositor
