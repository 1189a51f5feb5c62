#pragma once

class QSystemTrayIcon;

// Where `lumo` finds the modules that hold the application, and how it runs them. Plain C++: the program
// links no Qt.
//
// A plain start (`lumo` alone: the desktop's menu and the session's autostart) goes through the start module
// (ApplicationStart.h), which maps Qt's window system and bus libraries and no more and puts the tray icon
// up, while another thread loads the application module (ApplicationMain.h): mapping that one, with the
// network stack and everything else, held the icon back more than anything else in the start, and loaded
// after the icon it held back the first click on the icon. Anything else on the command line goes to the
// application module straight away.
namespace ApplicationModule {
// The application module's entry point (lumoApplicationMain).
using Entry = int (*)(int argc, char** argv, QSystemTrayIcon* shownIcon);

// Runs the program's command line. Returns its exit status, or 1 after saying on standard error why a module
// could not be loaded.
int run(int argc, char** argv);
// Loads the application module, on any thread: its entry point, or null after saying on standard error why
// it could not be had.
Entry loadApplication();
// Runs the application through `application` (loadApplication()) in this process, with the icon a start put
// in the tray already (or none). The same return as run(); 1 when `application` is null.
int runApplication(int argc, char** argv, QSystemTrayIcon* shownIcon, Entry application);
} // namespace ApplicationModule
