#pragma once

class SingleInstance;
struct CommandLine;

// Hands a start's or a command line's request to the running instance. Needs only the session bus. (The
// program sends a key binding's `--dictation` itself, KeyBindingCommand, and comes here when that reached
// nobody.)
namespace InstanceForwarding {
// Hands the request to the running instance and ends the process, having said on standard error what went
// wrong (exit status 1: Lumo is not running or did not answer).
[[noreturn]] void forwardAndExit(const CommandLine& command, SingleInstance& instance);
} // namespace InstanceForwarding
