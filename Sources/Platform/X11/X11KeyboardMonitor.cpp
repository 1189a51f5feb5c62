#include "Platform/X11/X11KeyboardMonitor.h"

#include "Platform/X11/X11Connection.h"

#include <QList>
#include <QPointer>
#include <QSocketNotifier>

#include <algorithm>
#include <utility>

#include <sys/socket.h>
#include <xcb/xcb.h>
#include <xcb/xinput.h>
#include <xcb/xtest.h>

namespace {
// X key codes are evdev codes shifted by 8.
constexpr int evdevOffset = 8;
// The eight key modifiers of the core protocol (Shift, Lock, Control, Mod1 to Mod5).
constexpr uint16_t keyModifiers = 0xff;
constexpr xcb_keysym_t keysymNumLock = 0xff7f;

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

    // The keys bound to a modifier, and the bits of the modifiers that lock (Caps Lock, and whichever
    // modifier Num Lock is bound to): a key pressed with a lock on carries its bit.
    void readModifierMapping(QSet<quint8>& modifierKeys, uint16_t& lockBits)
    {
        xcb_connection_t* c = connection.get();
        const auto modifiers =
            xcbReply(xcb_get_modifier_mapping_reply(c, xcb_get_modifier_mapping(c), nullptr));
        const xcb_setup_t* setup = xcb_get_setup(c);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        const auto keyboard = xcbReply(xcb_get_keyboard_mapping_reply(
            c, xcb_get_keyboard_mapping(c, setup->min_keycode, count), nullptr));
        modifierKeys.clear();
        lockBits = XCB_MOD_MASK_LOCK;
        if (!modifiers) {
            return;
        }
        const xcb_keycode_t* keys = xcb_get_modifier_mapping_keycodes(modifiers.get());
        for (int row = 0; row < 8; ++row) {
            for (int column = 0; column < modifiers->keycodes_per_modifier; ++column) {
                const xcb_keycode_t key = keys[row * modifiers->keycodes_per_modifier + column];
                if (!key) {
                    continue;
                }
                modifierKeys.insert(key);
                if (keyboard && carries(*keyboard, setup->min_keycode, key, keysymNumLock)) {
                    lockBits |= uint16_t(1 << row);
                }
            }
        }
    }

    static bool carries(const xcb_get_keyboard_mapping_reply_t& mapping, xcb_keycode_t minKeycode,
                        xcb_keycode_t key, xcb_keysym_t keysym)
    {
        const int perKey = mapping.keysyms_per_keycode;
        const int index = key - minKeycode;
        if (perKey == 0 || index < 0 ||
            (index + 1) * perKey > xcb_get_keyboard_mapping_keysyms_length(&mapping)) {
            return false;
        }
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(&mapping);
        return std::find(symbols + index * perKey, symbols + (index + 1) * perKey, keysym) !=
               symbols + (index + 1) * perKey;
    }
};

// The reserved keys' passive grabs, on a connection of their own: while a client's grab is active the server
// sends that client no raw events, and the monitor has to go on seeing every key (the dictation key's
// release above all) while a reserved key is held down.
struct KeyGrabs {
    X11Connection connection;
    xcb_window_t root = XCB_WINDOW_NONE;
    // The bits of the lock modifiers, which a grab covers in every state.
    uint16_t lockBits = XCB_MOD_MASK_LOCK;
    // The keys grabbed now (evdev codes) and the modifiers they are grabbed with.
    QSet<quint16> grabbed;
    uint16_t modifiers = 0;

    // Grabs `keys` for the modifiers held now, unless they are grabbed so already. False when the server
    // refused some of them: another client holds those.
    bool grab(const QSet<quint16>& keys)
    {
        if (!connection.isOpen()) {
            return keys.isEmpty();
        }
        xcb_connection_t* c = connection.get();
        const uint16_t held = keys.isEmpty() ? 0 : heldModifiers();
        if (grabbed == keys && modifiers == held) {
            return true;
        }
        for (const quint16 key : std::as_const(grabbed)) {
            forEveryLockState(modifiers, [&](uint16_t state) {
                return xcb_ungrab_key(c, xcb_keycode_t(key + evdevOffset), root, state);
            });
        }
        QList<xcb_void_cookie_t> grabs;
        for (const quint16 key : keys) {
            grabs += forEveryLockState(held, [&](uint16_t state) {
                return xcb_grab_key_checked(c, 0, root, state, xcb_keycode_t(key + evdevOffset),
                                            XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
            });
        }
        grabbed = keys;
        modifiers = held;
        xcb_flush(c);
        // The last check waits for the server once; the earlier answers have arrived by then.
        bool taken = true;
        std::for_each(grabs.crbegin(), grabs.crend(), [&](xcb_void_cookie_t cookie) {
            taken = !xcbReply(xcb_request_check(c, cookie)) && taken;
        });
        // Waiting for the server may have queued events that the socket will not announce again.
        drain();
        return taken;
    }

    // A grabbed key pressed takes the whole keyboard until it is let go. Giving it back at once (the server
    // has taken the press by the time its raw event is read) lets whatever else is typed meanwhile reach the
    // focused window, which then sees only the reserved key's release.
    void releaseKeyboard()
    {
        xcb_connection_t* c = connection.get();
        xcb_ungrab_keyboard(c, XCB_CURRENT_TIME);
        xcbReply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
        drain();
    }

    // The grabbed keys' own events come here; nobody needs them.
    void drain()
    {
        while (xcbReply(xcb_poll_for_event(connection.get()))) {
        }
    }

private:
    // The modifiers held now, without the locks.
    uint16_t heldModifiers()
    {
        xcb_connection_t* c = connection.get();
        const auto pointer = xcbReply(xcb_query_pointer_reply(c, xcb_query_pointer(c, root), nullptr));
        return pointer ? uint16_t(pointer->mask & keyModifiers & ~lockBits) : 0;
    }

    // Sends one request per combination of the locks with `state`; answers their cookies.
    template <typename Request> QList<xcb_void_cookie_t> forEveryLockState(uint16_t state, Request request)
    {
        QList<xcb_void_cookie_t> cookies;
        for (uint16_t locks = lockBits;; locks = uint16_t((locks - 1) & lockBits)) {
            cookies.append(request(uint16_t(state | locks)));
            if (locks == 0) {
                return cookies;
            }
        }
    }
};
} // namespace

struct X11KeyboardMonitor::Connection {
    Display display;
    KeyGrabs grabs;
    QSocketNotifier* notifier = nullptr;
    QSocketNotifier* grabsNotifier = nullptr;
    QSet<quint8> modifierKeys;

    ~Connection()
    {
        // A connection may be closed from inside its notifier's own activation.
        for (QSocketNotifier* each : {notifier, grabsNotifier}) {
            if (each) {
                each->setEnabled(false);
                each->deleteLater();
            }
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
    connection->display.readModifierMapping(connection->modifierKeys, connection->grabs.lockBits);
    connection->notifier =
        new QSocketNotifier(connection->display.connection.fileDescriptor(), QSocketNotifier::Read);
    connect(connection->notifier, &QSocketNotifier::activated, this, &X11KeyboardMonitor::readEvents);
    KeyGrabs& grabs = connection->grabs;
    grabs.root = grabs.connection.rootWindow();
    if (grabs.connection.isOpen()) {
        connection->grabsNotifier =
            new QSocketNotifier(grabs.connection.fileDescriptor(), QSocketNotifier::Read);
        connect(connection->grabsNotifier, &QSocketNotifier::activated, this, [&grabs] { grabs.drain(); });
    }
    m_connection = std::move(connection);
    applyReservation();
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

void X11KeyboardMonitor::reserveKeys(const QSet<quint16>& evdevCodes)
{
    m_reserved = evdevCodes;
    applyReservation();
}

void X11KeyboardMonitor::applyReservation()
{
    if (m_connection && !m_connection->grabs.grab(m_reserved)) {
        Q_EMIT reservationRefused(
            QStringLiteral("another application holds some of these keys with the modifiers held now"));
    }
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
            const bool pressed = generic->event_type == XCB_INPUT_RAW_KEY_PRESS;
            // The reserved keys follow the modifiers the user holds.
            if (m_connection->modifierKeys.contains(quint8(key->detail))) {
                applyReservation();
            } else if (pressed && m_connection->grabs.grabbed.contains(quint16(key->detail - evdevOffset))) {
                m_connection->grabs.releaseKeyboard();
            }
            if (key->detail >= evdevOffset) {
                Q_EMIT keyChanged(static_cast<quint16>(key->detail - evdevOffset), pressed);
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
