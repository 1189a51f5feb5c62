#pragma once

// What `lumo` says when a request reached the running instance but came to nothing. Both ways of sending it
// (InstanceForwarding and the key binding's command, KeyBindingCommand) print the same line, so that scripts
// and users read one text whichever way went.
namespace ForwardingTexts {
// printf format; its one argument is the bus's own description of the failure.
inline constexpr char notAnswered[] = "lumo: Lumo is running but did not answer: %s\n";
} // namespace ForwardingTexts
