#include "BareKeyListener.h"

#include <QElapsedTimer>

#include <xcb/xcb.h>
#include <xcb/xinput.h>

#include <poll.h>

#include <cstdlib>

struct BareKeyListener::Impl {
    xcb_connection_t* connection = nullptr;
    uint8_t opcode = 0;
    bool listening = false;
};

BareKeyListener::BareKeyListener()
    : m_impl(std::make_unique<Impl>())
{
    m_impl->connection = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(m_impl->connection)) {
        return;
    }
    const xcb_query_extension_reply_t* input = xcb_get_extension_data(m_impl->connection, &xcb_input_id);
    if (!input || !input->present) {
        return;
    }
    m_impl->opcode = input->major_opcode;
    std::free(xcb_input_xi_query_version_reply(
        m_impl->connection, xcb_input_xi_query_version(m_impl->connection, 2, 2), nullptr));
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_impl->connection)).data->root;
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection{{XCB_INPUT_DEVICE_ALL_MASTER, 1},
                XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS | XCB_INPUT_XI_EVENT_MASK_RAW_KEY_RELEASE};
    xcb_generic_error_t* error = xcb_request_check(
        m_impl->connection, xcb_input_xi_select_events_checked(m_impl->connection, root, 1, &selection.head));
    m_impl->listening = error == nullptr;
    std::free(error);
}

BareKeyListener::~BareKeyListener()
{
    xcb_disconnect(m_impl->connection);
}

bool BareKeyListener::isListening() const
{
    return m_impl->listening;
}

bool BareKeyListener::waitForKey(quint16 evdevCode, bool pressed, int limitMs)
{
    const uint16_t wanted = pressed ? XCB_INPUT_RAW_KEY_PRESS : XCB_INPUT_RAW_KEY_RELEASE;
    QElapsedTimer clock;
    clock.start();
    while (!clock.hasExpired(limitMs)) {
        xcb_generic_event_t* event = xcb_poll_for_event(m_impl->connection);
        if (!event) {
            pollfd watched{xcb_get_file_descriptor(m_impl->connection), POLLIN, 0};
            ::poll(&watched, 1, int(std::max<qint64>(1, limitMs - clock.elapsed())));
            continue;
        }
        bool found = false;
        if ((event->response_type & 0x7f) == XCB_GE_GENERIC) {
            auto* generic = reinterpret_cast<xcb_ge_generic_event_t*>(event);
            if (generic->extension == m_impl->opcode && generic->event_type == wanted) {
                auto* key = reinterpret_cast<xcb_input_raw_key_press_event_t*>(event);
                found = key->detail == uint32_t(evdevCode) + 8;
            }
        }
        std::free(event);
        if (found) {
            return true;
        }
    }
    return false;
}
