#include "SwayKeyboard.h"

#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"

#include <wayland-client.h>

#include "virtual-keyboard-unstable-v1-client.h"

namespace {
// The evdev codes of the keys; the keymap names them by their codes plus 8, as XKB does.
quint32 evdevCode(SwayKeyboard::Key key)
{
    switch (key) {
    case SwayKeyboard::Key::rightSuper:
        return 126; // KEY_RIGHTMETA
    case SwayKeyboard::Key::leftSuper:
        return 125; // KEY_LEFTMETA
    case SwayKeyboard::Key::digitOne:
        return 2; // KEY_1
    case SwayKeyboard::Key::escape:
        return 1; // KEY_ESC
    }
    Q_UNREACHABLE();
}
// XKB's fixed place of Mod4, where Super sits.
constexpr quint32 mod4Mask = 1u << 6;

// The two Super keys, and two keys a user may type while holding one. Types and compatibility come from the
// compositor's XKB data; the modifier map makes both Super keys Mod4, as on a real keyboard, so that a
// binding such as Mod4+Escape sees either held.
const QByteArray keymap = QByteArrayLiteral(R"(xkb_keymap {
    xkb_keycodes "lumo-test" {
        minimum = 8;
        maximum = 255;
        <ESC> = 9;
        <AE01> = 10;
        <LWIN> = 133;
        <RWIN> = 134;
    };
    xkb_types "lumo-test" { include "complete" };
    xkb_compatibility "lumo-test" { include "complete" };
    xkb_symbols "lumo-test" {
        key <ESC> { [ Escape ] };
        key <AE01> { [ 1, exclam ] };
        key <LWIN> { [ Super_L ] };
        key <RWIN> { [ Super_R ] };
        modifier_map Mod4 { <LWIN>, <RWIN> };
    };
};
)");
} // namespace

SwayKeyboard::SwayKeyboard(const QString& display)
    : m_connection(std::make_unique<WaylandConnection>(display))
{
    wl_seat* seat = m_connection->seat();
    m_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        m_connection->bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    if (!seat || !m_manager) {
        return;
    }
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, seat);
    // A compositor that refuses this program a keyboard answers with a protocol error.
    m_ready = WaylandVirtualKeyboard::sendKeymap(m_keyboard, keymap) && m_connection->roundtrip();
}

SwayKeyboard::~SwayKeyboard()
{
    // The compositor could otherwise keep Super held on the seat after the keyboard is gone.
    for (const Key key : std::set<Key>(m_held)) {
        release(key);
    }
    if (m_keyboard) {
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
    }
    if (m_manager) {
        zwp_virtual_keyboard_manager_v1_destroy(m_manager);
    }
    m_connection->flush();
}

bool SwayKeyboard::isReady() const
{
    return m_ready && m_connection->isOpen();
}

bool SwayKeyboard::press(Key key)
{
    m_held.insert(key);
    return send(key, true);
}

bool SwayKeyboard::release(Key key)
{
    m_held.erase(key);
    return send(key, false);
}

bool SwayKeyboard::tap(Key key)
{
    return send(key, true) && send(key, false);
}

bool SwayKeyboard::send(Key key, bool down)
{
    if (!isReady()) {
        return false;
    }
    // The compositor does not work out a virtual keyboard's modifiers from its keys; a release binding and a
    // Super+key binding both look at them.
    zwp_virtual_keyboard_v1_key(m_keyboard, WaylandVirtualKeyboard::timestamp(), evdevCode(key),
                                down ? 1 : 0);
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, m_held.empty() ? 0 : mod4Mask, 0, 0, 0);
    return m_connection->roundtrip();
}
