#pragma once

class QSystemTrayIcon;

// Where `lumo` finds the modules that hold the application, and how it runs them. Plain C++: the program
// links no Qt.
//
// A plain start (`lumo` alone: the desktop's menu and the session's autostart) goes through the start module
// (ApplicationStart.h), which maps Qt's window system and bus libraries and no more, puts the tray icon up,
// and then loads the application module (ApplicationMain.h) behind it: mapping that one, with the network
// stack and everything else, held the icon back more than anything else in the start. Anything else on the
// command line goes to the application module straight away.
namespace ApplicationModule {
// Runs the program's command line. Returns its exit status, or 1 after saying on standard error why a module
// could not be loaded.
int run(int argc, char** argv);
// Loads the application module and runs the application in this process, with the icon a start put in the
// tray already (or none). The same return as run().
int runApplication(int argc, char** argv, QSystemTrayIcon* shownIcon);
} // namespace ApplicationModule
