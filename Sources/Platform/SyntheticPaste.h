#pragma once

#include "Platform/PasteChord.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QSet>

// The window a paste goes to, as the desktop found it when the paste began.
struct PasteTarget {
    // The window with the keyboard focus, and the application window it belongs to (the desktop's own
    // ids); 0 when not known.
    quint32 window = 0;
    quint32 topLevel = 0;
    PasteChord chord = PasteChord::controlV;
};

// The desktop side of a paste: the key chord that makes the window with the keyboard focus paste, and the
// moment that window's application has taken the clipboard's contents.
class SyntheticPaste : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Brings this application up to date with the desktop before it claims the clipboard: a claim stamped
    // with an older time than the present owner's is refused, and every clipboard change the desktop
    // announced before now reaches this application's clipboard first. Never fails; a desktop that does not
    // answer in time is not waited for.
    [[nodiscard]] virtual QCoro::Task<void> catchUp() = 0;

    // The window with the keyboard focus now, and the chord it pastes with (PasteChord.h).
    virtual PasteTarget focusedTarget() = 0;

    // Sends the target's chord to the window with the keyboard focus. Modifiers the user still holds are
    // released first and none is pressed again afterwards, so the window sees the chord alone, except the
    // keys given to keepKeysHeld(). False when no chord could be sent (no display, no key for it in the
    // keymap).
    virtual bool postPasteChord(const PasteTarget& target) = 0;

    // Keys (evdev codes) the chord never lets go of, whoever holds them: the dictation key, whose release
    // would end the user's recording. Replaces the earlier set. A desktop whose chord comes from a keyboard
    // of its own, leaving the user's keys alone, has nothing to do here.
    virtual void keepKeysHeld(const QSet<quint16>& evdevCodes) { Q_UNUSED(evdevCodes); }

Q_SIGNALS:
    // The application the last chord went to has asked this process for the contents of the clipboard or
    // the primary selection. Emitted at most once per chord, always from the event loop (never inside a
    // clipboard transfer), so a receiver may change the clipboard at once.
    void targetTookClipboard();
};
