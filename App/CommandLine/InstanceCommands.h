#pragma once

class Application;
class SingleInstance;
class WindowRouter;
struct CommandLine;

// The command line's requests between a later start (or a desktop's key binding) and the running instance.
namespace InstanceCommands {
// Hands the request to the running instance and ends the process, having said on standard error what went
// wrong (exit status 1: Lumo is not running or did not answer).
[[noreturn]] void forwardAndExit(const CommandLine& command, SingleInstance& instance);
// Lets the running instance carry out what later starts ask of it.
void serve(SingleInstance& instance, Application& app, WindowRouter& router);
// What this start's own command line asks of the instance it has just become.
void apply(const CommandLine& command, WindowRouter& router);
} // namespace InstanceCommands
