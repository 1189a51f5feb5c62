// Lumo: push-to-talk dictation for the Linux desktop. One process per login session: a later start asks the
// running one to show its main window (or to do what its command line asks) and leaves.
//
// This program links QtCore and QtDBus alone. A desktop's key binding runs `lumo --dictation press` and
// `release` at every stroke of the dictation key, and mapping the whole application's libraries for that took
// longer than everything else between the release and the paste. The application itself is a module that the
// program loads into its own process for a start (ApplicationModule).
#include "ApplicationModule.h"
#include "CommandLine/CommandLine.h"
#include "CommandLine/InstanceForwarding.h"

#include "Platform/SessionBus.h"
#include "Platform/SingleInstance.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    // Answers and commands for the running instance need neither a display nor, for --help and --version, a
    // session bus: they are settled before any window system is touched.
    const CommandLine command =
        CommandLine::parse(CommandLine::arguments(argc, argv), QStringLiteral(LUMO_VERSION));
    if (command.request == CommandLine::Request::help) {
        QCoreApplication app(argc, argv);
        std::fputs(qPrintable(CommandLine::helpText()), stdout);
        return 0;
    }
    if (command.request == CommandLine::Request::answer) {
        std::fputs(qPrintable(command.output), stdout);
        std::fputs(qPrintable(command.error), stderr);
        return command.exitStatus;
    }
    if (command.needsRunningInstance()) {
        // Before anything talks to D-Bus: without a session bus, the libraries would launch one of their own.
        SessionBus::preventAutolaunch();
        QCoreApplication app(argc, argv);
        SingleInstance instance(QStringLiteral("dk.tesk.lumo"));
        InstanceForwarding::forwardAndExit(command, instance);
    }
    return ApplicationModule::run(argc, argv);
}
