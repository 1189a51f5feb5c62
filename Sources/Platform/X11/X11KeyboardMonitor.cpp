#include "Platform/X11/X11KeyboardMonitor.h"

#include "Platform/X11/X11Connection.h"

#include <QPointer>
#include <QSocketNotifier>

#include <sys/socket.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace {
// X key codes are evdev codes shifted by 8.
constexpr int evdevOffset = 8;

struct Display {
    X11Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    uint8_t inputOpcode = 0;

    Display()
    {
        if (const int error = connection.error()) {
            throw KeyboardMonitorError(X11Connection::errorText(error));
        }
        root = connection.rootWindow();
        if (root == XCB_WINDOW_NONE) {
            throw KeyboardMonitorError(X11Connection::errorText(XCB_CONN_CLOSED_INVALID_SCREEN));
        }
        requireExtensions();
    }

    void requireExtensions()
    {
        xcb_connection_t* c = connection.get();
        const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
        if (!input || !input->present) {
            throw KeyboardMonitorError(QStringLiteral("the X display has no XInput extension"));
        }
        inputOpcode = input->major_opcode;
        // Announcing 2.2 is what makes the server send raw events during another client's grab.
        const auto version =
            xcbReply(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (!version || version->major_version < 2 ||
            (version->major_version == 2 && version->minor_version < 1)) {
            throw KeyboardMonitorError(QStringLiteral("the X display's XInput is older than 2.1"));
        }
        const xcb_query_extension_reply_t* test = xcb_get_extension_data(c, &xcb_test_id);
        if (!test || !test->present) {
            throw KeyboardMonitorError(QStringLiteral("the X display has no XTest extension"));
        }
    }

    void selectRawKeyEvents()
    {
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                    XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
        xcb_connection_t* c = connection.get();
        const auto error =
            xcbReply(xcb_request_check(c, xcb_input_xi_select_events_checked(c, root, 1, &selection.head)));
        if (error) {
            throw KeyboardMonitorError(QStringLiteral("the X display refused to report key events"));
        }
    }
};
} // namespace

struct X11KeyboardMonitor::Connection {
    Display display;
    QSocketNotifier* notifier = nullptr;

    ~Connection()
    {
        // A connection may be closed from inside its notifier's own activation.
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }
};

X11KeyboardMonitor::X11KeyboardMonitor(QObject* parent)
    : KeyboardMonitor(parent)
{
}

X11KeyboardMonitor::~X11KeyboardMonitor() = default;

void X11KeyboardMonitor::open()
{
    close();
    auto connection = std::make_unique<Connection>();
    connection->display.selectRawKeyEvents();
    connection->notifier =
        new QSocketNotifier(connection->display.connection.fileDescriptor(), QSocketNotifier::Read);
    connect(connection->notifier, &QSocketNotifier::activated, this, &X11KeyboardMonitor::readEvents);
    m_connection = std::move(connection);
}

void X11KeyboardMonitor::close()
{
    m_connection.reset();
}

bool X11KeyboardMonitor::isOpen() const
{
    return m_connection != nullptr;
}

QSet<quint16> X11KeyboardMonitor::heldKeys()
{
    QSet<quint16> held;
    if (!m_connection) {
        return held;
    }
    xcb_connection_t* connection = m_connection->display.connection.get();
    const auto keymap = xcbReply(xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr));
    if (keymap) {
        for (int keycode = evdevOffset; keycode < 256; ++keycode) {
            if (keymap->keys[keycode / 8] & (1 << (keycode % 8))) {
                held.insert(static_cast<quint16>(keycode - evdevOffset));
            }
        }
    }
    // Waiting for the reply may have queued events that the socket will not announce again.
    QMetaObject::invokeMethod(this, &X11KeyboardMonitor::readEvents, Qt::QueuedConnection);
    return held;
}

void X11KeyboardMonitor::breakConnection()
{
    if (m_connection) {
        ::shutdown(m_connection->display.connection.fileDescriptor(), SHUT_RDWR);
    }
}

void X11KeyboardMonitor::readEvents()
{
    // A receiver may close or even destroy this monitor while it handles a key.
    const QPointer<X11KeyboardMonitor> self(this);
    while (self && m_connection) {
        xcb_connection_t* connection = m_connection->display.connection.get();
        const auto event = xcbReply(xcb_poll_for_event(connection));
        if (!event) {
            if (const int error = xcb_connection_has_error(connection)) {
                close();
                Q_EMIT connectionLost(X11Connection::errorText(error));
            }
            return;
        }
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) {
            continue;
        }
        auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event.get());
        if (generic->extension != m_connection->display.inputOpcode) {
            continue;
        }
        if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS ||
            generic->event_type == XCB_INPUT_RAW_KEY_RELEASE) {
            auto* key = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event.get());
            if (key->detail >= evdevOffset) {
                Q_EMIT keyChanged(static_cast<quint16>(key->detail - evdevOffset),
                                  generic->event_type == XCB_INPUT_RAW_KEY_PRESS);
            }
        }
    }
}

bool X11KeyboardMonitor::isAvailable() const
{
    try {
        Display display;
        return true;
    } catch (const KeyboardMonitorError&) {
        return false;
    }
}
