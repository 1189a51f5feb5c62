#include "XTestKeyboard.h"

#include "Platform/X11/X11Connection.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <set>

struct XTestKeyboard::Impl {
    X11Connection connection;
    xcb_window_t root = connection.rootWindow();
    std::set<quint16> held;

    void send(quint16 evdevCode, bool pressed)
    {
        xcb_connection_t* c = connection.get();
        xcb_test_fake_input(c, pressed ? XCB_KEY_PRESS : XCB_KEY_RELEASE, static_cast<uint8_t>(evdevCode + 8),
                            XCB_CURRENT_TIME, root, 0, 0, 0);
        // A round trip: the server has handled the key before we go on.
        xcbReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        if (pressed) {
            held.insert(evdevCode);
        } else {
            held.erase(evdevCode);
        }
    }
};

XTestKeyboard::XTestKeyboard()
    : m_impl(std::make_unique<Impl>())
{
}

XTestKeyboard::~XTestKeyboard()
{
    if (isConnected()) {
        releaseAll();
    }
}

bool XTestKeyboard::isConnected() const
{
    return !m_impl->connection.error();
}

void XTestKeyboard::press(quint16 evdevCode)
{
    m_impl->send(evdevCode, true);
}

void XTestKeyboard::release(quint16 evdevCode)
{
    m_impl->send(evdevCode, false);
}

void XTestKeyboard::tap(quint16 evdevCode)
{
    press(evdevCode);
    release(evdevCode);
}

void XTestKeyboard::releaseAll()
{
    const std::set<quint16> held = m_impl->held;
    for (quint16 evdevCode : held) {
        release(evdevCode);
    }
}
