#pragma once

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

    // A connection error (error()'s value) in words.
    static QString errorText(int error);

private:
    xcb_connection_t* m_connection = nullptr;
    int m_screenNumber = 0;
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
