#pragma once

// Where the running instance answers on the session bus. Plain constants, so that the key binding's command,
// which links no Qt, sends its call to the very same place as SingleInstance does.
namespace InstanceAddress {
inline constexpr char busName[] = "dk.tesk.lumo";
inline constexpr char objectPath[] = "/dk/tesk/lumo";
inline constexpr char interfaceName[] = "dk.tesk.lumo.Application";
// The owner answers from its event loop; a few seconds cover a busy start-up.
inline constexpr int callTimeoutMs = 5000;
} // namespace InstanceAddress
