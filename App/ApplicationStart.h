#pragma once

// The first part of a plain start, in a module of its own (ApplicationModule): it makes the QApplication and,
// unless another instance runs, puts the tray icon up, mapping no more than Qt's window system and bus
// libraries, while another thread loads the application; then it hands both over (lumoApplicationMain). Where
// the session lacks a display or a bus it hands over at once, and the application says what is missing.
// `argv` is the program's own command line; the exit status is the program's.
extern "C" __attribute__((visibility("default"))) int lumoApplicationStart(int argc, char** argv);
