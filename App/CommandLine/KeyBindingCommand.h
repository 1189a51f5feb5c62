#pragma once

#include <optional>
#include <string>

// What a desktop's key binding runs at every stroke of the dictation key, `lumo --dictation <action>`, sent
// straight to the running instance through libdbus: no Qt, so that the command starts about as fast as a bare
// bus client. Every other command line, and every case this cannot settle, goes to the application
// (CommandLine and InstanceForwarding), which gives the same answers as ever.
namespace KeyBindingCommand {
// The action of the two forms a key binding writes, `--dictation <action>` and `--dictation=<action>`, with
// an action CommandLine knows; nothing for any other command line.
std::optional<std::string> dictationAction(int argc, char** argv);

enum class Result {
    done,         // the running instance took the action
    notDelivered, // no session bus, or nobody owns the instance's name: the action went nowhere
    failed,       // the instance got the call and refused it or did not answer in time: `problem` says why
};
// Sends the action as SingleInstance::callPrimary sends it. Only where SessionBus finds a session bus: the
// command never has a bus launched.
Result send(const std::string& action, std::string& problem);
} // namespace KeyBindingCommand
