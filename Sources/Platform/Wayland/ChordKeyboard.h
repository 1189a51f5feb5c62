#pragma once

#include "Platform/PasteChord.h"

// A way of typing the paste chord into the focused window of a Wayland desktop, where no program may
// simply send keys to another one: each is something the compositor or the desktop's portal grants.
class ChordKeyboard {
public:
    virtual ~ChordKeyboard() = default;

    // Whether the chord can be typed now, without asking the user.
    virtual bool isAvailable() = 0;
    // Types the chord; false when it could not be sent.
    virtual bool type(PasteChord chord) = 0;
};
