#pragma once

// Where the running instance answers on the session bus. Plain constants, so that the key binding's command,
// which links no Qt, sends its call to the very same place as SingleInstance does.
namespace InstanceAddress {
inline constexpr char busName[] = "dk.tesk.lumo";
inline constexpr char objectPath[] = "/dk/tesk/lumo";
inline constexpr char interfaceName[] = "dk.tesk.lumo.Application";
// The owner answers from its event loop, which a start-up on a loaded machine can hold up for seconds: the
// bus's own default, so that a busy instance answers late rather than being reported as not answering.
inline constexpr int callTimeoutMs = 25000;
} // namespace InstanceAddress
