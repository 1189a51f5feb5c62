#include "ApplicationModule.h"

#include "ApplicationMain.h"
#include "ApplicationStart.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>
#include <type_traits>

namespace {
// The function `name` of the module at `fromProgram`, a path from the program's folder; null after saying on
// standard error why it could not be had.
void* moduleFunction(const char* fromProgram, const char* name)
{
    // The program's real folder, also when it is started through a link to it. The module's path from there
    // is the same in the build tree and in an installed package.
    char* program = realpath("/proc/self/exe", nullptr);
    if (program == nullptr) {
        std::perror("lumo: cannot find the program's own folder");
        return nullptr;
    }
    std::string folder(program);
    std::free(program);
    folder.erase(folder.rfind('/'));
    const std::string module = folder + "/" + fromProgram;
    // Loaded as the program's own libraries are: symbols bound when first called, and visible to the
    // libraries that look their neighbours up by name (the GL loaders of Qt's platform plugins do).
    void* handle = dlopen(module.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "lumo: cannot load the application: %s\n", dlerror());
        return nullptr;
    }
    void* function = dlsym(handle, name);
    if (function == nullptr) {
        std::fprintf(stderr, "lumo: cannot start the application: %s\n", dlerror());
    }
    return function;
}
} // namespace

static_assert(std::is_same_v<ApplicationModule::Entry, decltype(&lumoApplicationMain)>);

int ApplicationModule::run(int argc, char** argv)
{
    if (argc > 1) {
        return runApplication(argc, argv, nullptr, loadApplication());
    }
    const auto start = reinterpret_cast<decltype(&lumoApplicationStart)>(
        moduleFunction(LUMO_START_MODULE_FROM_PROGRAM, "lumoApplicationStart"));
    return start ? start(argc, argv) : 1;
}

ApplicationModule::Entry ApplicationModule::loadApplication()
{
    return reinterpret_cast<Entry>(
        moduleFunction(LUMO_APPLICATION_MODULE_FROM_PROGRAM, "lumoApplicationMain"));
}

int ApplicationModule::runApplication(int argc, char** argv, QSystemTrayIcon* shownIcon, Entry application)
{
    return application ? application(argc, argv, shownIcon) : 1;
}
