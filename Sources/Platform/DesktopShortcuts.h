#pragma once

#include "Platform/KeyboardAccess.h"

#include <QObject>

// The dictation key where the desktop owns the keyboard and hands its shortcuts to Lumo (a Wayland
// session): no program may watch the keys there, so the press and release come from the desktop. Main
// thread only; the signals come from the event loop.
class DesktopShortcuts : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Asks the desktop for the dictation and cancel shortcuts; the answer comes as accessChanged.
    virtual void start() = 0;
    // Whether the key reaches Lumo this way now, and how (see KeyboardAccess).
    virtual KeyboardAccess access() const = 0;
    // A `lumo --dictation ...` command reached the running Lumo: where a shortcut of the desktop's runs it,
    // the user's shortcut works (where the key comes another way, a command says nothing of it).
    virtual void noteBindingUsed() = 0;

Q_SIGNALS:
    void dictationPressed();
    void dictationReleased();
    // A key that starts a dictation when none runs and ends the one that runs.
    void dictationToggled();
    void cancelPressed();
    // access() answers differently: the desktop answered, the user changed the trigger, or the desktop
    // took the shortcuts back.
    void accessChanged();
};
