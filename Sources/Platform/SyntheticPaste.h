#pragma once

#include <QObject>

// The desktop side of a paste: the key chord that makes the window with the keyboard focus paste, and the
// moment that window's application has taken the clipboard's contents.
class SyntheticPaste : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Sends the paste chord to the window with the keyboard focus: Ctrl+V, or Ctrl+Shift+V when that window
    // is a terminal emulator (PasteChord.h). Modifiers the user still holds are released first and none is
    // pressed again afterwards, so the window sees the chord alone. False when no chord could be sent (no
    // display, no key for V in the keymap).
    virtual bool postPasteChord() = 0;

Q_SIGNALS:
    // The application the last chord went to has asked this process for the clipboard's contents. Emitted
    // at most once per chord, always from the event loop (never inside a clipboard transfer), so a receiver
    // may change the clipboard at once.
    void targetTookClipboard();
};
