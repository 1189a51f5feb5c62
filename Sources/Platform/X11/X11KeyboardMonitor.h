#pragma once

#include "Platform/KeyboardMonitor.h"

#include <memory>

// The keyboard monitor of an X11 session: XInput 2 raw events on the root window, on a connection of its own
// read on the main thread. Raw events (XInput 2.1 and later) keep arriving while another client grabs the
// keyboard, and listening takes nothing away from the focused window. Keys are reported by evdev code (the X
// key code minus 8). Reserved keys are passive key grabs on the root window of the same connection, for the
// modifiers held now in every state of Caps Lock and Num Lock; a modifier pressed or let go moves them.
class X11KeyboardMonitor : public KeyboardMonitor {
    Q_OBJECT
public:
    explicit X11KeyboardMonitor(QObject* parent = nullptr);
    ~X11KeyboardMonitor() override;

    // Connects to $DISPLAY and starts listening.
    void open() override;
    void close() override;
    bool isOpen() const override;
    QSet<quint16> heldKeys() override;
    void reserveKeys(const QSet<quint16>& evdevCodes) override;
    // Shuts the connection's socket so that it fails the way a vanished server does.
    void breakConnection() override;
    // Whether $DISPLAY can be reached and offers XInput 2.1 or later and XTest.
    bool isAvailable() const override;

private:
    void readEvents();
    // Grabs the reserved keys for the modifiers held now, unless they are grabbed so already.
    void applyReservation();

    struct Connection;
    std::unique_ptr<Connection> m_connection;
    QSet<quint16> m_reserved;
};
