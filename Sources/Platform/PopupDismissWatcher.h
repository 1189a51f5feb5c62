#pragma once

#include <QObject>

// Tells a popup that never takes the keyboard focus when the user has turned away from it: a pointer button
// pressed anywhere but on one of this application's own windows, or Esc pressed. It only listens: the click
// and the key still reach the window they were meant for, and the focus stays where it is. Main thread
// only; a receiver may stop the watcher from inside its signals.
class PopupDismissWatcher : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts watching (again); false when this desktop cannot be watched.
    virtual bool start() = 0;
    virtual void stop() = 0;

Q_SIGNALS:
    void clickedElsewhere();
    void escapePressed();
};
