// Lumo: push-to-talk dictation for the Linux desktop. One process per login session: a later start asks the
// running one to show its main window and leaves.
#include "Core/AppCore.h"
#include "Core/DiagnosticsLog.h"
#include "Flow/DictationFlow.h"
#include "Menu/MenuPopup.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Updates/LumoUpdateModel.h"
#include "Updates/UpdatePrompt.h"
#include "Windows/LumoTrayIcon.h"
#include "Windows/WindowRouter.h"

#include "Platform/SingleInstance.h"
#include "Platform/TerminationSignals.h"
#include "Platform/UserDefaults.h"
#include "Platform/X11/X11ActiveWindowWatcher.h"
#include "Platform/X11/X11PopupDismissWatcher.h"

#include <QApplication>
#include <QIcon>

#include <cstdio>

int main(int argc, char** argv)
{
    // The dictation key, the paste keys and the active window are X11's: on a desktop with an X display
    // (Xwayland included) Lumo runs on it whatever platform the environment prefers.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")) {
        qputenv("QT_QPA_PLATFORM", "xcb");
    }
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
    AppCore core;
    DictationFlow flow(core);
    core.connectDictation(&flow, &flow.pipeline());
    LumoUpdateModel updates;
    WindowRouter router(core, updates);
    UpdatePrompt updatePrompt(updates.updater());
    X11ActiveWindowWatcher activeWindows;
    X11PopupDismissWatcher menuDismissal;
    MenuPopup menu(core, router, updates.updater(), &activeWindows, &menuDismissal);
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
