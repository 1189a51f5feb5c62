// Lumo: push-to-talk dictation for the Linux desktop. One process per login session: a later start asks the
// running one to show its main window (or to do what its command line asks) and leaves.
//
// This program links no Qt. A desktop's key binding runs `lumo --dictation press` and `release` at every
// stroke of the dictation key; this program sends that straight to the running instance on the session bus,
// and mapping Qt's libraries for it took longer than everything else between the release and the paste.
// Everything else (the answers, the other requests, the application itself) is in a module that the program
// loads into its own process (ApplicationModule).
#include "ApplicationModule.h"
#include "CommandLine/ForwardingTexts.h"
#include "CommandLine/KeyBindingCommand.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (const std::optional<std::string> action = KeyBindingCommand::dictationAction(argc, argv)) {
        std::string problem;
        switch (KeyBindingCommand::send(*action, problem)) {
        case KeyBindingCommand::Result::done:
            return 0;
        case KeyBindingCommand::Result::failed:
            // The instance had the call: sending it again could take a toggle twice.
            std::fprintf(stderr, ForwardingTexts::notAnswered, problem.c_str());
            return 1;
        case KeyBindingCommand::Result::notDelivered:
            // The application says why, in the words it always has.
            break;
        }
    }
    return ApplicationModule::run(argc, argv);
}
