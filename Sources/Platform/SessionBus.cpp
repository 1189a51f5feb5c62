#include "Platform/SessionBus.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include <sys/stat.h>

// Plain C++: the key binding's command, which links no Qt, decides by the same rule as the application.
namespace {
// Both D-Bus libraries refuse this address with an error, and neither launches anything for it.
constexpr char noBusAddress[] = "disabled:";
} // namespace

namespace SessionBus {

bool isAvailable()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    if (address != nullptr && *address != '\0') {
        return std::strcmp(address, noBusAddress) != 0;
    }
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat status {};
    return runtime != nullptr && *runtime != '\0' &&
           ::stat((std::string(runtime) + "/bus").c_str(), &status) == 0 && S_ISSOCK(status.st_mode);
}

bool preventAutolaunch()
{
    if (isAvailable()) {
        return false;
    }
    ::setenv("DBUS_SESSION_BUS_ADDRESS", noBusAddress, 1);
    return true;
}

} // namespace SessionBus
