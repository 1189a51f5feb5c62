#include "Desktop/X11Desktop.h"

#include "Platform/AtspiTextCaretLocator.h"
#include "Platform/CanberraEventSounds.h"
#include "Platform/X11/X11ActiveWindowWatcher.h"
#include "Platform/X11/X11Capabilities.h"
#include "Platform/X11/X11Compositor.h"
#include "Platform/X11/X11DesktopApplications.h"
#include "Platform/X11/X11FocusPointLocator.h"
#include "Platform/X11/X11KeyboardMonitor.h"
#include "Platform/X11/X11PopupDismissWatcher.h"
#include "Platform/X11/X11SyntheticPaste.h"

#include <QtGlobal>

void X11Desktop::selectQtPlatform()
{
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
}

DesktopServices X11Desktop::make()
{
    return DesktopServices{
        std::make_unique<X11SyntheticPaste>(),
        std::make_shared<X11DesktopApplications>(),
        std::make_unique<CanberraEventSounds>(),
        [] { return std::make_unique<X11KeyboardMonitor>(); },
        std::make_unique<AtspiTextCaretLocator>(),
        std::make_unique<X11FocusPointLocator>(),
        std::make_unique<LoginSessionWatcher>(),
        std::make_unique<X11ActiveWindowWatcher>(),
        std::make_unique<X11PopupDismissWatcher>(),
        [] {
            const X11CapabilityCheck check = X11Capabilities::check();
            return KeyboardAccess{check.granted, check.problem};
        },
        &X11Compositor::isRunning,
    };
}
