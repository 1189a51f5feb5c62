#pragma once

#include <QObject>

// Follows which window the user works in (the window manager's active window). Main thread only.
class ActiveWindowWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // The active window now, by the display's own id; 0 when there is none or it cannot be known.
    virtual quint32 activeWindow() = 0;
    // Takes in what the window manager has already told and the event loop has not delivered yet, waiting
    // for nothing, for an answer from activeWindow() that follows the user's last move. A watcher that asks
    // the window manager at each activeWindow() has nothing to take in.
    virtual void catchUp() {}

Q_SIGNALS:
    // Another window became active (or none is); activeWindow() says which.
    void activeWindowChanged();
};
