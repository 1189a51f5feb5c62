#include "ApplicationIdentity.h"

#include <QApplication>
#include <QString>

namespace ApplicationIdentity {

void apply()
{
    QCoreApplication::setOrganizationName(QStringLiteral("dk.tesk"));
    QCoreApplication::setApplicationName(QStringLiteral("lumo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(LUMO_VERSION));
    QApplication::setApplicationDisplayName(QStringLiteral("Lumo"));
    QApplication::setDesktopFileName(QStringLiteral("dk.tesk.lumo"));
    // Closing the last window leaves Lumo listening for the dictation key; Quit ends it.
    QApplication::setQuitOnLastWindowClosed(false);
}

} // namespace ApplicationIdentity
