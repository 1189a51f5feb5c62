#include "Desktop/WaylandDesktop.h"

#include "Platform/AtspiTextCaretLocator.h"
#include "Platform/CanberraEventSounds.h"
#include "Platform/Wayland/PortalDictationShortcuts.h"
#include "Platform/Wayland/WaylandDesktopApplications.h"
#include "Platform/Wayland/WaylandLayerSurface.h"
#include "Platform/Wayland/WaylandPaster.h"
#include "Platform/Wayland/WaylandPopupDismissWatcher.h"

DesktopServices WaylandDesktop::make()
{
    const WaylandCompositorEnvironment environment = WaylandCompositorEnvironment::current();
    const WaylandCompositor compositor = waylandCompositorOf(environment);
    auto applications =
        std::make_shared<WaylandDesktopApplications>(WaylandDesktopApplications::windowsOf(compositor));
    auto shortcuts = std::make_unique<PortalDictationShortcuts>(
        compositor, compositor == WaylandCompositor::sway ? environment.swaySocket : QString());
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
