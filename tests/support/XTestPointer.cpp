#include "XTestPointer.h"

#include "Platform/X11/X11Connection.h"

#include <xcb/xcb.h>
#include <xcb/xtest.h>

struct XTestPointer::Impl {
    X11Connection connection;
    xcb_window_t root = connection.rootWindow();

    void send(uint8_t type, uint8_t detail, QPoint position = {})
    {
        xcb_connection_t* c = connection.get();
        xcb_test_fake_input(c, type, detail, XCB_CURRENT_TIME, root, int16_t(position.x()),
                            int16_t(position.y()), 0);
        // A round trip: the server has handled the event before we go on.
        xcbReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    }
};

XTestPointer::XTestPointer()
    : m_impl(std::make_unique<Impl>())
{
}

XTestPointer::~XTestPointer() = default;

bool XTestPointer::isConnected() const
{
    return !m_impl->connection.error();
}

void XTestPointer::moveTo(QPoint position)
{
    // Detail 0: the position is absolute, on the root window.
    m_impl->send(XCB_MOTION_NOTIFY, 0, position);
}

void XTestPointer::click()
{
    m_impl->send(XCB_BUTTON_PRESS, 1);
    m_impl->send(XCB_BUTTON_RELEASE, 1);
}
