#include "Desktop/X11Desktop.h"

#include "LinuxWording.h"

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

#include "Platform/ClipboardPaster.h"

#include <QGuiApplication>

namespace {
// The paster owns its keys: they live exactly as long as the paste that needs them.
std::unique_ptr<TextPaster> makePaster()
{
    auto* keys = new X11SyntheticPaste;
    auto paster = std::make_unique<ClipboardPaster>(QGuiApplication::clipboard(), keys);
    keys->setParent(paster.get());
    return paster;
}
} // namespace

DesktopServices X11Desktop::make()
{
    return DesktopServices{
        .paster = makePaster(),
        .applications = std::make_shared<X11DesktopApplications>(),
        .sounds = std::make_unique<CanberraEventSounds>(),
        .keyboardMonitors = [] { return std::make_unique<X11KeyboardMonitor>(); },
        .caretLocator = std::make_unique<AtspiTextCaretLocator>(),
        .focusPointLocator = std::make_unique<X11FocusPointLocator>(),
        .loginSession = std::make_unique<LoginSessionWatcher>(),
        .activeWindows = std::make_unique<X11ActiveWindowWatcher>(),
        .popupDismissals = std::make_unique<X11PopupDismissWatcher>(),
        .keyboardAccess =
            [] {
                const X11CapabilityCheck check = X11Capabilities::check();
                return KeyboardAccess{check.granted, check.problem, false, {}};
            },
        .compositorRunning = &X11Compositor::isRunning,
        .wording = LinuxWording::x11Desktop(),
    };
}
