#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QtGlobal>

#include <cstdlib>
#include <memory>

struct xcb_connection_t;

// A private connection to the X display that $DISPLAY names, closed when the object goes. Connecting never
// throws: error() tells whether it worked, errorText() says why not in words. Each user opens its own, so
// nobody else's requests or events get in the way.
class X11Connection {
public:
    X11Connection();
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    xcb_connection_t* get() const { return m_connection; }
    // 0 while the connection works, otherwise xcb's reason; once failed, a connection stays failed.
    int error() const;
    // The number of the screen $DISPLAY names (the "1" of ":0.1").
    int screenNumber() const { return m_screenNumber; }
    // The root window of that screen; 0 when the connection failed or the display has no such screen.
    quint32 rootWindow() const;
    int fileDescriptor() const;
    // Whether the connection works and reaches the screen's root window: a missing display is an ordinary
    // state on this desktop (a Wayland session, a headless run), not an error.
    bool isOpen() const { return !error() && rootWindow() != 0; }
    // The bits of a resource id that the server hands each client to allocate from; the others name the
    // client.
    quint32 resourceIdMask() const;
    // The atom of that name, interned once per connection; 0 when the server did not answer.
    quint32 atom(const QByteArray& name);

    // A connection error (error()'s value) in words.
    static QString errorText(int error);

private:
    xcb_connection_t* m_connection = nullptr;
    int m_screenNumber = 0;
    QHash<QByteArray, quint32> m_atoms;
};

// A reply or event from xcb, which the caller frees with free().
struct XcbFree {
    void operator()(void* pointer) const { std::free(pointer); }
};
template <typename T> using XcbReply = std::unique_ptr<T, XcbFree>;

template <typename T> XcbReply<T> xcbReply(T* raw)
{
    return XcbReply<T>(raw);
}
