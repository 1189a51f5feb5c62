#include "Platform/X11/XcbConnection.h"

#include <xcb/xcb.h>

#include <cstdlib>

XcbConnection::XcbConnection()
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(m_connection)) {
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    m_resourceIdMask = setup->resource_id_mask;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    if (screens.rem) {
        m_root = screens.data->root;
    }
}

XcbConnection::~XcbConnection()
{
    xcb_disconnect(m_connection);
}

bool XcbConnection::isOpen() const
{
    return m_root != 0 && !xcb_connection_has_error(m_connection);
}

quint32 XcbConnection::atom(const QByteArray& name)
{
    if (const auto known = m_atoms.constFind(name); known != m_atoms.constEnd()) {
        return *known;
    }
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, 0, static_cast<uint16_t>(name.size()), name.constData()),
        nullptr);
    if (!reply) {
        return 0;
    }
    const quint32 atom = reply->atom;
    std::free(reply);
    m_atoms.insert(name, atom);
    return atom;
}
