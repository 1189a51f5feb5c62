#pragma once

#include "Platform/Wayland/ChordKeyboard.h"

#include <QByteArray>
#include <QString>

#include <memory>

class WaylandConnection;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

// A keyboard of our own on the compositor's seat (`zwp_virtual_keyboard_manager_v1`, offered by wlroots
// compositors such as sway and Hyprland), which types the paste chord into the focused window. It brings
// its own keymap with nothing but Control, Shift and V on it, so the chord is Ctrl+V whatever layout the
// user types in. The compositor hands the focused window the modifiers of this keyboard alone, so a key the
// user still holds on the real keyboard does not join the chord.
//
// It has a connection of its own: a compositor that refuses virtual keyboards to this program ends the
// connection that asked, and nothing else of ours should go with it. It connects on first use and again
// after the connection failed.
class WaylandVirtualKeyboard final : public ChordKeyboard {
public:
    // `display` as for WaylandConnection: empty for the session's compositor.
    explicit WaylandVirtualKeyboard(QString display = {});
    ~WaylandVirtualKeyboard() override;
    WaylandVirtualKeyboard(const WaylandVirtualKeyboard&) = delete;
    WaylandVirtualKeyboard& operator=(const WaylandVirtualKeyboard&) = delete;

    // Whether the compositor offers virtual keyboards and took our keymap.
    bool isAvailable() override;
    // Types the chord (all keys down, then up in reverse order) and waits until the compositor has taken
    // it.
    bool type(PasteChord chord) override;

    // Hands `keyboard` its keymap: an XKB keymap in text form, which the compositor reads as a C string.
    static bool sendKeymap(zwp_virtual_keyboard_v1* keyboard, const QByteArray& keymap);
    // The time of a key event, in milliseconds of a clock that only goes forward.
    static quint32 timestamp();

private:
    bool connect();
    void disconnect();

    QString m_displayName;
    std::unique_ptr<WaylandConnection> m_connection;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
};
