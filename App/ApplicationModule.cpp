#include "ApplicationModule.h"

#include "ApplicationMain.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <string>

int ApplicationModule::run(int argc, char** argv)
{
    // The program's real folder, also when it is started through a link to it. The module's path from there
    // is the same in the build tree and in an installed package.
    char* program = realpath("/proc/self/exe", nullptr);
    if (program == nullptr) {
        std::perror("lumo: cannot find the program's own folder");
        return 1;
    }
    std::string folder(program);
    std::free(program);
    folder.erase(folder.rfind('/'));
    const std::string module = folder + "/" + LUMO_APPLICATION_MODULE_FROM_PROGRAM;
    // Loaded as the program's own libraries are: symbols bound when first called, and visible to the
    // libraries that look their neighbours up by name (the GL loaders of Qt's platform plugins do).
    void* handle = dlopen(module.c_str(), RTLD_LAZY | RTLD_GLOBAL);
    if (handle == nullptr) {
        std::fprintf(stderr, "lumo: cannot load the application: %s\n", dlerror());
        return 1;
    }
    const auto start = reinterpret_cast<decltype(&lumoApplicationMain)>(dlsym(handle, "lumoApplicationMain"));
    if (start == nullptr) {
        std::fprintf(stderr, "lumo: cannot start the application: %s\n", dlerror());
        return 1;
    }
    return start(argc, argv);
}
