#pragma once

class Application;
class SingleInstance;
class WindowRouter;
struct CommandLine;

// The running instance's side of the command line: what later starts (or a desktop's key binding) ask of it,
// and what its own command line asks.
namespace InstanceCommands {
// Lets the running instance carry out what later starts ask of it.
void serve(SingleInstance& instance, Application& app, WindowRouter& router);
// What this start's own command line asks of the instance it has just become.
void apply(const CommandLine& command, WindowRouter& router);
} // namespace InstanceCommands
