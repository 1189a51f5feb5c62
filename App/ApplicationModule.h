#pragma once

#include <QString>

// Where `lumo` finds the module that holds the whole application (ApplicationMain.h), and its start.
namespace ApplicationModule {
// The module's path for a program in `programFolder`: the same path from the program's folder in the build
// tree and in an installed package.
QString path(const QString& programFolder);
// Loads the module beside this program and runs the application in this process. Returns its exit status,
// or 1 after saying on standard error why the module could not be loaded.
int run(int argc, char** argv);
} // namespace ApplicationModule
