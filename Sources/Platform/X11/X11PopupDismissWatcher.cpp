#include "Platform/X11/X11PopupDismissWatcher.h"

#include "Platform/X11/QtX11Connection.h"
#include "Platform/X11/X11Connection.h"

#include <QPointer>
#include <QSocketNotifier>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

namespace {
// Esc by X key code (its evdev code 1, shifted by 8).
constexpr uint32_t escapeKey = 9;
// Buttons 4 to 7 are the wheel's, up, down, left and right.
constexpr uint32_t firstWheelButton = 4;
constexpr uint32_t lastWheelButton = 7;
} // namespace

struct X11PopupDismissWatcher::Connection {
    X11Connection display;
    uint8_t inputOpcode = 0;
    // The id bits that name this application's own connection to the display, and which bits those are.
    uint32_t ownClient = 0;
    uint32_t clientBits = 0;
    QSocketNotifier* notifier = nullptr;

    ~Connection()
    {
        // A watch may be stopped from inside its notifier's own activation.
        if (notifier) {
            notifier->setEnabled(false);
            notifier->deleteLater();
        }
    }

    bool selectRawPresses()
    {
        xcb_connection_t* c = display.get();
        const xcb_query_extension_reply_t* input = xcb_get_extension_data(c, &xcb_input_id);
        if (!input || !input->present) {
            return false;
        }
        inputOpcode = input->major_opcode;
        // Announcing 2.2 makes the server send raw events during another client's grab too.
        const auto version =
            xcbReply(xcb_input_xi_query_version_reply(c, xcb_input_xi_query_version(c, 2, 2), nullptr));
        if (!version || version->major_version < 2 ||
            (version->major_version == 2 && version->minor_version < 1)) {
            return false;
        }
        struct {
            xcb_input_event_mask_t head;
            uint32_t mask;
        } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                    XCB_INPUT_XI_EVENT_MASK_RAW_BUTTON_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS};
        return !xcbReply(xcb_request_check(
            c, xcb_input_xi_select_events_checked(c, display.rootWindow(), 1, &selection.head)));
    }
};

X11PopupDismissWatcher::X11PopupDismissWatcher(QObject* parent)
    : PopupDismissWatcher(parent)
{
}

X11PopupDismissWatcher::~X11PopupDismissWatcher() = default;

bool X11PopupDismissWatcher::start()
{
    stop();
    const std::optional<QtX11Connection> qt = QtX11Connection::get();
    auto connection = std::make_unique<Connection>();
    if (!qt || !connection->display.isOpen() || !connection->selectRawPresses()) {
        return false;
    }
    const xcb_setup_t* own = xcb_get_setup(qt->connection);
    connection->clientBits = ~own->resource_id_mask;
    connection->ownClient = own->resource_id_base & connection->clientBits;
    connection->notifier = new QSocketNotifier(connection->display.fileDescriptor(), QSocketNotifier::Read);
    connect(connection->notifier, &QSocketNotifier::activated, this, &X11PopupDismissWatcher::readEvents);
    m_connection = std::move(connection);
    return true;
}

void X11PopupDismissWatcher::stop()
{
    m_connection.reset();
}

void X11PopupDismissWatcher::readEvents()
{
    // A receiver may stop the watch, or destroy the watcher, while it handles a press.
    const QPointer<X11PopupDismissWatcher> self(this);
    while (self && m_connection) {
        const auto event = xcbReply(xcb_poll_for_event(m_connection->display.get()));
        if (!event) {
            if (m_connection->display.error()) {
                stop();
            }
            return;
        }
        if ((event->response_type & 0x7f) != XCB_GE_GENERIC) {
            continue;
        }
        const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event.get());
        if (generic->extension != m_connection->inputOpcode) {
            continue;
        }
        const uint32_t detail =
            reinterpret_cast<const xcb_input_raw_button_press_event_t*>(event.get())->detail;
        if (generic->event_type == XCB_INPUT_RAW_KEY_PRESS && detail == escapeKey) {
            Q_EMIT escapePressed();
        } else if (generic->event_type == XCB_INPUT_RAW_BUTTON_PRESS &&
                   (detail < firstWheelButton || detail > lastWheelButton) && !pointerIsOverOwnWindow()) {
            Q_EMIT clickedElsewhere();
        }
    }
}

bool X11PopupDismissWatcher::pointerIsOverOwnWindow()
{
    xcb_connection_t* c = m_connection->display.get();
    xcb_window_t window = m_connection->display.rootWindow();
    while (window != XCB_WINDOW_NONE) {
        if ((window & m_connection->clientBits) == m_connection->ownClient) {
            return true;
        }
        const auto pointer = xcbReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, window), nullptr));
        window = pointer ? pointer->child : xcb_window_t(XCB_WINDOW_NONE);
    }
    return false;
}
