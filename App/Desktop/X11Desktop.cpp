#include "Platform/DesktopServices.h"

#include "Platform/CanberraEventSounds.h"
#include "Platform/X11/X11DesktopApplications.h"
#include "Platform/X11/X11SyntheticPaste.h"

DesktopServices DesktopServices::linuxDesktop()
{
    return DesktopServices{std::make_unique<X11SyntheticPaste>(), std::make_unique<X11DesktopApplications>(),
                           std::make_unique<CanberraEventSounds>()};
}
