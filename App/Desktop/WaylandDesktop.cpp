#include "Desktop/WaylandDesktop.h"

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
    auto applications =
        std::make_shared<WaylandDesktopApplications>(WaylandDesktopApplications::windowsOf(compositor, sway));
    auto shortcuts = std::make_unique<PortalDictationShortcuts>(compositor, sway);
    PortalDictationShortcuts* access = shortcuts.get();
    return DesktopServices{
        std::make_unique<WaylandPaster>(applications),
        applications,
        std::make_unique<CanberraEventSounds>(),
        {},
        std::make_unique<AtspiTextCaretLocator>(),
        nullptr,
        std::make_unique<LoginSessionWatcher>(),
        nullptr,
        std::make_unique<WaylandPopupDismissWatcher>(),
        [access] { return access->access(); },
        [] { return true; },
        std::move(shortcuts),
        std::make_unique<WaylandLayerSurface>(),
        LinuxWording::waylandDesktop(),
    };
}
