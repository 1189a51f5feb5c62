#pragma once

#include "Foundation/LumoError.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <memory>

// The X display cannot be used to watch the keyboard; the text says why.
class X11KeyboardError : public LumoError {
public:
    explicit X11KeyboardError(QString reason);
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

// Watches every key press and release of the X display through XInput 2 raw events on the root window, on a
// connection of its own read on the main thread. Raw events (XInput 2.1 and later) keep arriving while
// another client grabs the keyboard, and listening takes nothing away from the focused window.
// Keys are reported by evdev code (the X key code minus 8).
class X11KeyboardMonitor : public QObject {
    Q_OBJECT
public:
    explicit X11KeyboardMonitor(QObject* parent = nullptr);
    ~X11KeyboardMonitor() override;

    // Connects to $DISPLAY and starts listening; throws X11KeyboardError. Closes any earlier connection.
    void open();
    void close();
    bool isOpen() const;

    // The evdev codes of the keys the server holds down right now (empty when closed).
    QSet<quint16> heldKeys();

    // Shuts the connection's socket so that it fails the way a vanished server does.
    void breakConnection();

    // Whether $DISPLAY can be reached and offers XInput 2.1 or later and XTest.
    static bool isAvailable();

Q_SIGNALS:
    void keyChanged(quint16 evdevCode, bool pressed);
    // The connection failed; the monitor is closed when this is emitted.
    void connectionLost(const QString& reason);

private:
    void readEvents();

    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
