#pragma once

class SingleInstance;
struct CommandLine;

// Hands a start's or a desktop key binding's request to the running instance. Needs only the session bus, so
// that `lumo` answers a key binding without loading the application.
namespace InstanceForwarding {
// Hands the request to the running instance and ends the process, having said on standard error what went
// wrong (exit status 1: Lumo is not running or did not answer).
[[noreturn]] void forwardAndExit(const CommandLine& command, SingleInstance& instance);
} // namespace InstanceForwarding
