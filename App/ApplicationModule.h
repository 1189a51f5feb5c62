#pragma once

// Where `lumo` finds the module that holds the whole application (ApplicationMain.h), and its start. Plain
// C++: the program links no Qt.
namespace ApplicationModule {
// Loads the module beside this program and runs the application in this process. Returns its exit status,
// or 1 after saying on standard error why the module could not be loaded.
int run(int argc, char** argv);
} // namespace ApplicationModule
