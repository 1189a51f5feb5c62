#pragma once

#include "Platform/DesktopApplications.h"
#include "Platform/EventSounds.h"
#include "Platform/SyntheticPaste.h"

#include <memory>

// The desktop a dictation reaches: the keys that make the focused window paste, the applications the user
// works in, and the event sounds. The application uses the desktop's own (X11, libcanberra); a test of the
// core hands in its own.
struct DesktopServices {
    std::unique_ptr<SyntheticPaste> pasteKeys;
    std::unique_ptr<DesktopApplications> applications;
    std::unique_ptr<EventSounds> sounds;

    static DesktopServices linuxDesktop();
};
