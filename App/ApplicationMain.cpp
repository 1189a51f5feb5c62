#include "ApplicationMain.h"

#include "AppCore.h"
#include "ApplicationIdentity.h"
#include "CommandLine/CommandLine.h"
#include "CommandLine/InstanceCommands.h"
#include "CommandLine/InstanceForwarding.h"
#include "Core/DiagnosticsLog.h"
#include "Desktop/DisplaySession.h"
#include "Desktop/WaylandDesktop.h"
#include "Desktop/X11Desktop.h"
#include "LumoMigration.h"
#include "Menu/CloseHint.h"
#include "Menu/LumoTrayIcon.h"
#include "Menu/MenuPopup.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Theme/KMMotion.h"
#include "Theme/KMTheme.h"
#include "Updates/LumoUpdateModel.h"
#include "Updates/UpdatePrompt.h"
#include "Windows/WindowRouter.h"

#include "Foundation/Detached.h"
#include "Platform/DesktopColorScheme.h"
#include "Platform/DesktopMotionPreference.h"
#include "Platform/InstanceAddress.h"
#include "Platform/PrivateTempFolder.h"
#include "Platform/SessionBus.h"
#include "Platform/SingleInstance.h"
#include "Platform/TerminationSignals.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QIcon>
#include <QThreadPool>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <optional>

int lumoApplicationMain(int argc, char** argv, QSystemTrayIcon* shownIcon)
{
    // Answers and commands for the running instance need neither a display nor, for --help and --version, a
    // session bus: they are settled before any window system is touched.
    const CommandLine command =
        CommandLine::parse(CommandLine::arguments(argc, argv), QStringLiteral(LUMO_VERSION));
    if (command.request == CommandLine::Request::help) {
        QCoreApplication app(argc, argv);
        std::fputs(qPrintable(CommandLine::helpText()), stdout);
        return 0;
    }
    if (command.request == CommandLine::Request::answer) {
        std::fputs(qPrintable(command.output), stdout);
        std::fputs(qPrintable(command.error), stderr);
        return command.exitStatus;
    }
    // Before anything talks to D-Bus: without a session bus, the libraries would launch one of their own.
    const bool noSessionBus = SessionBus::preventAutolaunch();
    if (command.needsRunningInstance()) {
        QCoreApplication app(argc, argv);
        SingleInstance instance(QString::fromLatin1(InstanceAddress::busName));
        InstanceForwarding::forwardAndExit(command, instance);
    }
    // The desktop is chosen here, once: its services reach the core and the windows through the bundle that
    // its function builds, and nothing else names it.
    const bool wayland = DisplaySession::isWayland();
    // A plain start made the QApplication already.
    std::optional<QApplication> ownApplication;
    if (!QCoreApplication::instance()) {
        if (const std::optional<QString> missing = DisplaySession::missing()) {
            std::fprintf(stderr, "lumo: %s\n", qPrintable(*missing));
            return 1;
        }
        DisplaySession::selectQtPlatform(wayland);
        ownApplication.emplace(argc, argv);
        ApplicationIdentity::apply();
    }
    Q_INIT_RESOURCE(AppResources);

    SingleInstance instance(QString::fromLatin1(InstanceAddress::busName));
    switch (instance.claim()) {
    case SingleInstance::Role::secondary:
        InstanceForwarding::forwardAndExit(command, instance);
    case SingleInstance::Role::noBus:
        std::fprintf(stderr, "lumo: no session bus (%s); a second start cannot be noticed\n",
                     noSessionBus ? "none is set up for this session, and none is started"
                                  : qPrintable(instance.problem()));
        break;
    case SingleInstance::Role::primary:
        break;
    }

    TerminationSignals termination;
    // The icon goes to the tray first (unless the start put it there already), and the tray host takes it
    // while the rest is built behind it, the menu popup last.
    LumoTrayIcon tray(shownIcon);
    QCoreApplication::processEvents();
    // Every window, the tray popup and the dialogs read the application's palette: following the desktop's
    // colour scheme here re-themes them all at once when it changes. None exists yet and the icon does not
    // depend on the palette, so the desktop's answer (a bus round trip, longer while its settings service
    // starts) need not hold the icon back.
    DesktopColorScheme colorScheme;
    KMTheme::followColorScheme(colorScheme);
    DesktopMotionPreference motion;
    KMMotion::follow(motion);

    // Before the first read of the settings, so that what the former product stored is seen at once; its
    // keyring step goes on meanwhile.
    startDetached(LumoMigration::runIfNeeded(), QStringLiteral("migration"));
    AppCore core(wayland ? WaylandDesktop::make() : X11Desktop::make());
    // Earlier runs that were killed may have left a recording behind in their temporary folders.
    QThreadPool::globalInstance()->start([log = core.log().sink()] { PrivateTempFolder::removeStale(log); });
    LumoUpdateModel updates;
    WindowRouter router(core, updates);
    CloseHint closeHint(core, router, tray);
    UpdatePrompt updatePrompt(updates.updater());
    std::unique_ptr<MenuPopup> menu;
    const auto popup = [&]() -> MenuPopup& {
        if (!menu) {
            menu = std::make_unique<MenuPopup>(core, router, updates.updater(), core.activeWindows(),
                                               core.popupDismissals(), core.keyboardHolder());
        }
        return *menu;
    };
    tray.attach(core, router, popup);
    InstanceCommands::serve(instance, core, router);
    QObject::connect(&core, &AppCore::settingsRequested, &router, &WindowRouter::showSettingsSection);
    QObject::connect(&core, &AppCore::bootstrapFinished, &tray, &LumoTrayIcon::followTheme);

    // Without a tray the main window is the only way in; the first run always opens it for the guide.
    const bool trayAvailable = LumoTrayIcon::isTrayAvailable();
    core.log().log(QStringLiteral("Tray available: ") +
                   (trayAvailable ? QStringLiteral("true") : QStringLiteral("false")));
    const bool onboardingCompleted =
        UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false);
    if (!trayAvailable || !onboardingCompleted) {
        router.showMainWindow();
    }
    InstanceCommands::apply(command, router);
    // The popup is made now rather than on the first click: laying its texts out the first time took longer
    // than everything else a click does, and the click that the tray icon is there for comes soon.
    if (trayAvailable) {
        popup().prepare();
    }
    // A click on the tray icon during the start is answered before the rest of the start is set going: the
    // events the application posts to itself are handled before the window system's, so a click would
    // otherwise wait for the configuration's first steps.
    QCoreApplication::processEvents();
    core.start();
    // The windows' icon comes last: every window made while it is set, the tray icon's own included, draws
    // the drawing at four sizes for the window manager, and neither the tray icon nor the popup shows it.
    // Set now, it is drawn once for the windows there are, and the windows made later take it from the cache.
    QTimer::singleShot(0,
                       [] { QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumo/dk.tesk.lumo.svg"))); });
    const int status = termination.runEventLoop();
    core.log().log(QStringLiteral("App quitting"));
    core.shutdown();
    return status;
}
