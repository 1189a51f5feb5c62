#pragma once

class QSystemTrayIcon;

// The whole application: the command line's answers, the requests for the running instance, the tray, the
// windows, the dictation key and the engines. It lives in a module of its own that `lumo` loads into its
// process (ApplicationModule), so that the program a desktop's key binding runs for every key stroke maps no
// more than the bus client library. `argv` is the program's own command line; the exit status is the
// program's.
//
// A plain start comes here from the start module (ApplicationStart.h), with the QApplication made and, unless
// another instance runs, `shownIcon` in the tray already: the application runs in the one and takes the other
// over. Otherwise there is no QApplication yet and `shownIcon` is null.
extern "C" __attribute__((visibility("default"))) int lumoApplicationMain(int argc, char** argv,
                                                                          QSystemTrayIcon* shownIcon);
