#include "SwayKeyboard.h"

#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"

#include <wayland-client.h>

#include "virtual-keyboard-unstable-v1-client.h"

namespace {
// KEY_RIGHTMETA, KEY_1 and KEY_ESC; the keymap names them by their codes plus 8, as XKB does.
constexpr quint32 rightSuper = 126;
constexpr quint32 digitOne = 2;
constexpr quint32 escape = 1;
// XKB's fixed place of Mod4, where Super sits.
constexpr quint32 mod4Mask = 1u << 6;

// The dictation key, and two keys a user may type while holding it. Types and compatibility come from the
// compositor's XKB data; the modifier map makes Super Mod4, as on a real keyboard, so that a binding such as
// Mod4+Escape sees it held.
const QByteArray keymap = QByteArrayLiteral(R"(xkb_keymap {
    xkb_keycodes "lumo-test" {
        minimum = 8;
        maximum = 255;
        <ESC> = 9;
        <AE01> = 10;
        <RWIN> = 134;
    };
    xkb_types "lumo-test" { include "complete" };
    xkb_compatibility "lumo-test" { include "complete" };
    xkb_symbols "lumo-test" {
        key <ESC> { [ Escape ] };
        key <AE01> { [ 1, exclam ] };
        key <RWIN> { [ Super_R ] };
        modifier_map Mod4 { <RWIN> };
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
    if (m_down) {
        release();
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

bool SwayKeyboard::press()
{
    m_down = true;
    return send(rightSuper, true);
}

bool SwayKeyboard::release()
{
    m_down = false;
    return send(rightSuper, false);
}

bool SwayKeyboard::tap(Key key)
{
    const quint32 code = key == Key::escape ? escape : digitOne;
    return send(code, true) && send(code, false);
}

bool SwayKeyboard::send(quint32 key, bool down)
{
    if (!isReady()) {
        return false;
    }
    // The compositor does not work out a virtual keyboard's modifiers from its keys; a release binding and a
    // Super+key binding both look at them.
    zwp_virtual_keyboard_v1_key(m_keyboard, WaylandVirtualKeyboard::timestamp(), key, down ? 1 : 0);
    zwp_virtual_keyboard_v1_modifiers(m_keyboard, m_down ? mod4Mask : 0, 0, 0, 0);
    return m_connection->roundtrip();
}
