#include "Desktop/WaylandDesktop.h"

#include "LinuxWording.h"

#include "Platform/AtspiTextCaretLocator.h"
#include "Platform/CanberraEventSounds.h"
#include "Platform/Wayland/PortalDictationShortcuts.h"
#include "Platform/Wayland/SwayIpcConnection.h"
#include "Platform/Wayland/WaylandDesktopApplications.h"
#include "Platform/Wayland/WaylandLayerSurface.h"
#include "Platform/Wayland/WaylandPaster.h"
#include "Platform/Wayland/WaylandPopupDismissWatcher.h"

DesktopServices WaylandDesktop::make()
{
    const WaylandCompositorEnvironment environment = WaylandCompositorEnvironment::current();
    const WaylandCompositor compositor = waylandCompositorOf(environment);
    // One connection to sway for its windows and its key bindings: the focus a press finds is then the focus
    // sway had when it ran the binding.
    auto sway = compositor == WaylandCompositor::sway
                    ? std::make_shared<SwayIpcConnection>(environment.swaySocket)
                    : nullptr;
    const std::shared_ptr<CompositorWindows> windows =
        WaylandDesktopApplications::windowsOf(compositor, sway);
    auto applications = std::make_shared<WaylandDesktopApplications>(windows);
    auto shortcuts = std::make_unique<PortalDictationShortcuts>(compositor, sway);
    PortalDictationShortcuts* access = shortcuts.get();
    // Left out: the keyboard monitors (the desktop hands the key over), the focus point and the active-window
    // watch.
    return DesktopServices{
        .paster = std::make_unique<WaylandPaster>(applications),
        .applications = applications,
        .sounds = std::make_unique<CanberraEventSounds>(),
        .caretLocator = std::make_unique<AtspiTextCaretLocator>(),
        .loginSession = std::make_unique<LoginSessionWatcher>(),
        .popupDismissals = std::make_unique<WaylandPopupDismissWatcher>(),
        // Where the compositor's interface tells which window holds the keyboard (sway's).
        .keyboardHolder = std::dynamic_pointer_cast<ActiveWindowWatcher>(windows),
        .keyboardAccess = [access] { return access->access(); },
        .compositorRunning = [] { return true; },
        .dictationShortcuts = std::move(shortcuts),
        .hudOverlay = std::make_unique<WaylandLayerSurface>(),
        .wording = LinuxWording::waylandDesktop(),
    };
}
