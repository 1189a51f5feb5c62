#include "Platform/X11/X11Connection.h"

#include <xcb/xcb.h>

X11Connection::X11Connection()
    : m_connection(xcb_connect(nullptr, &m_screenNumber))
{
}

X11Connection::~X11Connection()
{
    xcb_disconnect(m_connection);
}

int X11Connection::error() const
{
    return xcb_connection_has_error(m_connection);
}

quint32 X11Connection::rootWindow() const
{
    if (error()) {
        return XCB_WINDOW_NONE;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    for (int i = 0; i < m_screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    if (!screens.rem) {
        return XCB_WINDOW_NONE;
    }
    return screens.data->root;
}

int X11Connection::fileDescriptor() const
{
    return xcb_get_file_descriptor(m_connection);
}

quint32 X11Connection::resourceIdMask() const
{
    return error() ? 0 : xcb_get_setup(m_connection)->resource_id_mask;
}

quint32 X11Connection::atom(const QByteArray& name)
{
    if (const auto known = m_atoms.constFind(name); known != m_atoms.constEnd()) {
        return *known;
    }
    const auto reply = xcbReply(xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr));
    if (!reply) {
        return 0;
    }
    m_atoms.insert(name, reply->atom);
    return reply->atom;
}

QString X11Connection::errorText(int error)
{
    switch (error) {
    case XCB_CONN_ERROR:
        return QStringLiteral("the connection to the X display failed");
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED:
        return QStringLiteral("the X display does not support a required extension");
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return QStringLiteral("out of memory");
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED:
        return QStringLiteral("a request was too long for the X display");
    case XCB_CONN_CLOSED_PARSE_ERR:
        return QStringLiteral("the display name could not be parsed");
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return QStringLiteral("the X display has no such screen");
    default:
        return QStringLiteral("the X display is not reachable");
    }
}
