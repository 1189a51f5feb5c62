#pragma once

#include <QByteArray>
#include <QHash>
#include <QtGlobal>

struct xcb_connection_t;

// One private connection to the X display ($DISPLAY), closed with the object. Callers check isOpen(): a
// missing display is an ordinary state on this desktop (a Wayland session, a headless run), not an error.
class XcbConnection {
public:
    XcbConnection();
    ~XcbConnection();
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    // False when the display could not be reached or the connection has failed since.
    bool isOpen() const;
    xcb_connection_t* get() const { return m_connection; }
    quint32 root() const { return m_root; }
    // The bits of a resource id that the server hands each client to allocate from; the others name the
    // client.
    quint32 resourceIdMask() const { return m_resourceIdMask; }

    // The atom of that name, interned once per connection; 0 when the server did not answer.
    quint32 atom(const QByteArray& name);

private:
    xcb_connection_t* m_connection = nullptr;
    quint32 m_root = 0;
    quint32 m_resourceIdMask = 0;
    QHash<QByteArray, quint32> m_atoms;
};
