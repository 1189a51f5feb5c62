#pragma once

#include <QtGlobal>

#include <memory>

// The barest listener for a baseline: a connection of its own to the X server that asks XInput 2 for raw key
// events on the root window and reads them with a blocking poll, nothing else. What a key takes to reach it
// is what the X server and the socket take.
class BareKeyListener {
public:
    BareKeyListener();
    ~BareKeyListener();
    BareKeyListener(const BareKeyListener&) = delete;
    BareKeyListener& operator=(const BareKeyListener&) = delete;

    bool isListening() const;
    // Waits for the next raw press (or release) of the key with this evdev code; false when none came within
    // `limitMs`.
    bool waitForKey(quint16 evdevCode, bool pressed, int limitMs);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
