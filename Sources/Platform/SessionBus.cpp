#include "Platform/SessionBus.h"

#include <QByteArray>
#include <QFile>
#include <QtGlobal>

#include <sys/stat.h>

namespace {
// Both D-Bus libraries refuse this address with an error, and neither launches anything for it.
const QByteArray noBusAddress = "disabled:";
} // namespace

namespace SessionBus {

bool isAvailable()
{
    const QByteArray address = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    if (!address.isEmpty()) {
        return address != noBusAddress;
    }
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    struct stat status {};
    return !runtime.isEmpty() && ::stat((runtime + "/bus").constData(), &status) == 0 &&
           S_ISSOCK(status.st_mode);
}

bool preventAutolaunch()
{
    if (isAvailable()) {
        return false;
    }
    qputenv("DBUS_SESSION_BUS_ADDRESS", noBusAddress);
    return true;
}

} // namespace SessionBus
