#pragma once

#include <QString>

#include <memory>
#include <set>

class WaylandConnection;
struct zwp_virtual_keyboard_manager_v1;
struct zwp_virtual_keyboard_v1;

// A keyboard of the test's own on a Wayland compositor (`zwp_virtual_keyboard_manager_v1`), whose right Super
// key sets off the compositor's key bindings as the user's key would, held for as long as the test needs (a
// tool such as wtype lets go when it ends), and on which the user types other keys meanwhile, or holds the
// left Super key instead. The connection stays open between presses, as XTest's does on X11, so that a
// benchmark's timed release costs a request and a roundtrip, not the start of a program.
class SwayKeyboard {
public:
    enum class Key { rightSuper, leftSuper, digitOne, escape };

    // `display` as WaylandConnection takes it: a socket name in XDG_RUNTIME_DIR or a full path.
    explicit SwayKeyboard(const QString& display);
    // Lets go of the Super keys first if they are still down.
    ~SwayKeyboard();
    SwayKeyboard(const SwayKeyboard&) = delete;
    SwayKeyboard& operator=(const SwayKeyboard&) = delete;

    // Connected, the keyboard made and its keymap taken by the compositor.
    bool isReady() const;
    // A Super key down (press) or up (release), right Super being the dictation key; each returns once the
    // compositor has handled the key, so its bindings have run by then. False when the connection failed.
    bool press(Key key = Key::rightSuper);
    bool release(Key key = Key::rightSuper);
    // Another key typed (down and up) with whatever is held; it goes to the focused window unless a binding
    // takes it.
    bool tap(Key key);

private:
    bool send(Key key, bool down);

    std::unique_ptr<WaylandConnection> m_connection;
    zwp_virtual_keyboard_manager_v1* m_manager = nullptr;
    zwp_virtual_keyboard_v1* m_keyboard = nullptr;
    bool m_ready = false;
    // The Super keys down.
    std::set<Key> m_held;
};
