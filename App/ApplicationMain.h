#pragma once

#include <QtGlobal>

// The whole application: the tray, the windows, the dictation key and the engines. It lives in a module of
// its own that `lumo` loads into its process to start (ApplicationModule), so that the program a desktop's
// key binding runs for every key stroke maps no more than QtCore and QtDBus. `argv` is the program's own
// command line; the exit status is the program's.
extern "C" Q_DECL_EXPORT int lumoApplicationMain(int argc, char** argv);
