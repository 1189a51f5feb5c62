#pragma once

#include "Foundation/LumoError.h"

#include <QObject>
#include <QSet>
#include <QString>

#include <utility>

// The keyboard cannot be watched; the text says why.
class KeyboardMonitorError : public LumoError {
public:
    explicit KeyboardMonitorError(QString reason)
        : m_reason(std::move(reason))
    {
    }
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

// Watches every key press and release of the whole session while it is open. It only listens, except for the
// keys its owner reserves: those it takes away from the focused window (and still reports). Keys are
// reported by evdev code. Main thread only; the signals are emitted from the event loop, and a receiver may
// close or even destroy the monitor from inside them.
class KeyboardMonitor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts listening; throws KeyboardMonitorError. Closes any earlier connection first.
    virtual void open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;

    // The evdev codes of the keys held down right now (empty when closed).
    virtual QSet<quint16> heldKeys() = 0;

    // Takes these keys away from every other application whenever they are pressed together with exactly
    // the modifiers held at that moment (following the modifiers as they change), until the next call; an
    // empty set gives every key back. Applies while the monitor is open, and again after each open().
    virtual void reserveKeys(const QSet<quint16>& evdevCodes) = 0;

    // Breaks the connection the way a vanished server would, so that its owner has to find its way back.
    virtual void breakConnection() = 0;

    // Whether this session's keyboard can be watched at all; there is no permission to ask for.
    virtual bool isAvailable() const = 0;

Q_SIGNALS:
    void keyChanged(quint16 evdevCode, bool pressed);
    // The connection failed; the monitor is closed when this is emitted.
    void connectionLost(const QString& reason);
    // Another application holds some of the reserved keys with the modifiers held now: those still reach
    // the focused window.
    void reservationRefused(const QString& reason);
};
