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

// Watches every key press and release of the whole session while it is open, without taking anything from
// the focused window: it only listens. Keys are reported by evdev code. Main thread only; the signals are
// emitted from the event loop, and a receiver may close or even destroy the monitor from inside them.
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

    // Breaks the connection the way a vanished server would, so that its owner has to find its way back.
    virtual void breakConnection() = 0;

    // Whether this session's keyboard can be watched at all; there is no permission to ask for.
    virtual bool isAvailable() const = 0;

Q_SIGNALS:
    void keyChanged(quint16 evdevCode, bool pressed);
    // The connection failed; the monitor is closed when this is emitted.
    void connectionLost(const QString& reason);
};
