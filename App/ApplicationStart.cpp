#include "ApplicationStart.h"

#include "ApplicationIdentity.h"
#include "ApplicationModule.h"
#include "Desktop/DisplaySession.h"
#include "Menu/TrayIconDrawing.h"
#include "Menu/TrayIconHandover.h"

#include "Platform/InstanceAddress.h"
#include "Platform/SessionBus.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QSystemTrayIcon>
#include <QThreadPool>

#include <future>
#include <memory>

namespace {
// Whether another instance owns the single-instance name. This start then shows no icon: the application
// hands the request over to that instance and leaves.
bool anotherInstanceRuns()
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    return bus.isConnected() &&
           bus.interface()->isServiceRegistered(QString::fromLatin1(InstanceAddress::busName)).value();
}
} // namespace

int lumoApplicationStart(int argc, char** argv)
{
    // Without a session bus the bus library would launch one of its own, and without a display Qt would
    // abort: the application deals with both before it makes the QApplication.
    if (!SessionBus::isAvailable() || DisplaySession::missing()) {
        return ApplicationModule::runApplication(argc, argv, nullptr, ApplicationModule::loadApplication());
    }
    DisplaySession::selectQtPlatform(DisplaySession::isWayland());
    QApplication app(argc, argv);
    ApplicationIdentity::apply();
    // The desktop's fonts, and the fonts that stand in for the characters the desktop's font lacks, are read
    // on another thread while the icon goes up and the application loads: the first text laid out, the
    // popup's, would otherwise wait for them.
    QThreadPool::globalInstance()->start([] {
        QFontDatabase::families();
        QFontMetricsF(QGuiApplication::font()).horizontalAdvance(QStringLiteral("Lumo"));
    });
    // Made before the application module's loader runs: reading the drawing maps an image plugin, which
    // would wait for the loader.
    const QIcon drawing = TrayIconDrawing::bundled(false);
    std::unique_ptr<QSystemTrayIcon> icon;
    std::future<ApplicationModule::Entry> application;
    if (!anotherInstanceRuns() && DisplaySession::trayReachable()) {
        // The application module is mapped on another thread while the icon goes up. Not before the bus is
        // asked: while the loader maps a module no thread can be started, and asking the bus starts one.
        application = std::async(std::launch::async, &ApplicationModule::loadApplication);
        icon = std::make_unique<QSystemTrayIcon>(drawing);
        icon->show();
        // The tray host may pass a click on the icon on while it is being taken in, before the application
        // listens: it is kept for the application.
        TrayIconHandover::rememberClicks(*icon);
        // Out to the tray host now, while the application loads.
        QCoreApplication::processEvents();
    }
    return ApplicationModule::runApplication(argc, argv, icon.release(),
                                             application.valid() ? application.get()
                                                                 : ApplicationModule::loadApplication());
}
