#include "Platform/Wayland/WaylandVirtualKeyboard.h"

#include "Platform/Wayland/WaylandConnection.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>

#include <wayland-client.h>

#include "virtual-keyboard-unstable-v1-client.h"

#include <sys/mman.h>
#include <unistd.h>

namespace {
// Keys are sent by their evdev codes; the keymap names them by those codes plus 8, as XKB does.
constexpr quint32 leftControl = 29;
constexpr quint32 leftShift = 42;
constexpr quint32 keyV = 47;
constexpr quint32 insert = 110;
// XKB's fixed places of the real modifiers.
constexpr quint32 shiftMask = 1u << 0;
constexpr quint32 controlMask = 1u << 2;
constexpr quint32 keymapFormatXkbV1 = 1;
constexpr quint32 released = 0;
constexpr quint32 pressed = 1;

// Only the keys of the chords. Types and compatibility come from the compositor's XKB data, so that Control
// and Shift act as modifiers there.
const QByteArray keymap = QByteArrayLiteral(R"(xkb_keymap {
    xkb_keycodes "lumo" {
        minimum = 8;
        maximum = 255;
        <LCTL> = 37;
        <LFSH> = 50;
        <AB04> = 55;
        <INS> = 118;
    };
    xkb_types "lumo" { include "complete" };
    xkb_compatibility "lumo" { include "complete" };
    xkb_symbols "lumo" {
        key <LCTL> { [ Control_L ] };
        key <LFSH> { [ Shift_L ] };
        key <AB04> { [ v, V ] };
        key <INS> { [ Insert ] };
        modifier_map Control { <LCTL> };
        modifier_map Shift { <LFSH> };
    };
};
)");

} // namespace

WaylandVirtualKeyboard::WaylandVirtualKeyboard(QString display)
    : m_displayName(std::move(display))
{
}

WaylandVirtualKeyboard::~WaylandVirtualKeyboard()
{
    disconnect();
}

bool WaylandVirtualKeyboard::isAvailable()
{
    return (m_connection && m_connection->isOpen() && m_keyboard) || connect();
}

bool WaylandVirtualKeyboard::connect()
{
    disconnect();
    m_connection = std::make_unique<WaylandConnection>(m_displayName);
    wl_seat* seat = m_connection->seat();
    m_manager = static_cast<zwp_virtual_keyboard_manager_v1*>(
        m_connection->bind(&zwp_virtual_keyboard_manager_v1_interface, 1));
    if (!seat || !m_manager) {
        disconnect();
        return false;
    }
    m_keyboard = zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(m_manager, seat);
    // A compositor that does not let this program have a keyboard answers with a protocol error.
    if (!sendKeymap(m_keyboard, keymap) || !m_connection->roundtrip()) {
        disconnect();
        return false;
    }
    return true;
}

void WaylandVirtualKeyboard::disconnect()
{
    if (m_keyboard) {
        zwp_virtual_keyboard_v1_destroy(m_keyboard);
        m_keyboard = nullptr;
    }
    if (m_manager) {
        zwp_virtual_keyboard_manager_v1_destroy(m_manager);
        m_manager = nullptr;
    }
    if (m_connection) {
        m_connection->flush();
    }
    m_connection.reset();
}

bool WaylandVirtualKeyboard::sendKeymap(zwp_virtual_keyboard_v1* keyboard, const QByteArray& keymap)
{
    const int fd = memfd_create("lumo-keymap", MFD_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // The size includes the terminating zero, as the compositor maps and parses it as a C string.
    const qsizetype size = keymap.size() + 1;
    const bool written = ::write(fd, keymap.constData(), size) == ssize_t(size);
    if (written) {
        zwp_virtual_keyboard_v1_keymap(keyboard, keymapFormatXkbV1, fd, quint32(size));
    }
    ::close(fd);
    return written;
}

quint32 WaylandVirtualKeyboard::timestamp()
{
    static QElapsedTimer clock = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return quint32(clock.elapsed());
}

bool WaylandVirtualKeyboard::type(PasteChord chord)
{
    if (!isAvailable()) {
        return false;
    }
    // The modifiers with their masks, then the key they go with.
    QList<std::pair<quint32, quint32>> keys;
    quint32 last = keyV;
    switch (chord) {
    case PasteChord::controlV:
        keys = {{leftControl, controlMask}};
        break;
    case PasteChord::controlShiftV:
        keys = {{leftControl, controlMask}, {leftShift, shiftMask}};
        break;
    case PasteChord::shiftInsert:
        keys = {{leftShift, shiftMask}};
        last = insert;
        break;
    }
    // The compositor does not work out the modifiers of a virtual keyboard from its keys: each change is
    // announced with the keys.
    quint32 modifiers = 0;
    for (const auto& [key, mask] : keys) {
        zwp_virtual_keyboard_v1_key(m_keyboard, timestamp(), key, pressed);
        modifiers |= mask;
        zwp_virtual_keyboard_v1_modifiers(m_keyboard, modifiers, 0, 0, 0);
    }
    zwp_virtual_keyboard_v1_key(m_keyboard, timestamp(), last, pressed);
    zwp_virtual_keyboard_v1_key(m_keyboard, timestamp(), last, released);
    for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
        zwp_virtual_keyboard_v1_key(m_keyboard, timestamp(), key->first, released);
        modifiers &= ~key->second;
        zwp_virtual_keyboard_v1_modifiers(m_keyboard, modifiers, 0, 0, 0);
    }
    return m_connection->roundtrip();
}
