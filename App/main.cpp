// Lumo: push-to-talk dictation for the Linux desktop. One process per login session: a later start asks the
// running one to show its main window and leaves.
#include "AppCore.h"
#include "Core/DiagnosticsLog.h"
#include "Desktop/X11Desktop.h"
#include "LumoMigration.h"
#include "Menu/LumoTrayIcon.h"
#include "Menu/MenuPopup.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Updates/LumoUpdateModel.h"
#include "Updates/UpdatePrompt.h"
#include "Windows/WindowRouter.h"

#include "Platform/SingleInstance.h"
#include "Platform/TerminationSignals.h"
#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    // The desktop is chosen here, once: its services reach the core and the windows through the bundle that
    // its function builds, and nothing else names it. X11 is the one desktop so far.
    X11Desktop::selectQtPlatform();
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("dk.tesk"));
    QApplication::setApplicationName(QStringLiteral("lumo"));
    QApplication::setApplicationDisplayName(QStringLiteral("Lumo"));
    QApplication::setApplicationVersion(QStringLiteral(LUMO_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("dk.tesk.lumo"));
    // Closing the last window leaves Lumo listening for the dictation key; Quit ends it.
    QApplication::setQuitOnLastWindowClosed(false);
    Q_INIT_RESOURCE(AppResources);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/lumo/dk.tesk.lumo.svg")));

    SingleInstance instance(QStringLiteral("dk.tesk.lumo"));
    switch (instance.claim()) {
    case SingleInstance::Role::secondary:
        if (instance.activatePrimary()) {
            return 0;
        }
        std::fprintf(stderr, "lumo: Lumo is already running but did not answer: %s\n",
                     qPrintable(instance.problem()));
        return 1;
    case SingleInstance::Role::noBus:
        std::fprintf(stderr, "lumo: no session bus (%s); a second start cannot be noticed\n",
                     qPrintable(instance.problem()));
        break;
    case SingleInstance::Role::primary:
        break;
    }

    TerminationSignals termination;
    // Before the first read of the settings, so that what the former product stored is seen at once.
    LumoMigration::runIfNeeded();
    AppCore core(X11Desktop::make());
    LumoUpdateModel updates;
    WindowRouter router(core, updates);
    UpdatePrompt updatePrompt(updates.updater());
    MenuPopup menu(core, router, updates.updater(), core.activeWindows(), core.popupDismissals());
    LumoTrayIcon tray(core, router, menu);
    QObject::connect(&instance, &SingleInstance::activationRequested, &router, &WindowRouter::showMainWindow);
    core.start();

    // Without a tray the main window is the only way in; the first run always opens it for the guide.
    const bool trayAvailable = LumoTrayIcon::isTrayAvailable();
    core.log().log(QStringLiteral("Tray available: ") +
                   (trayAvailable ? QStringLiteral("true") : QStringLiteral("false")));
    const bool onboardingCompleted =
        UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false);
    if (!trayAvailable || !onboardingCompleted) {
        router.showMainWindow();
    }
    const int status = QApplication::exec();
    core.log().log(QStringLiteral("App quitting"));
    core.shutdown();
    return status;
}
