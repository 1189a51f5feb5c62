#pragma once

// The user's D-Bus session bus, where the keyring, the single-instance name and the desktop portals live.
//
// When a process finds no session bus, the D-Bus libraries start one of their own through the X display
// (dbus-launch), which keeps running after the process has ended and which nothing else of the session uses.
// Lumo never does that: it runs without the bus's services and says so.
namespace SessionBus {
// Whether there is a session bus to connect to: DBUS_SESSION_BUS_ADDRESS names one, or the desktop's per-user
// bus socket ($XDG_RUNTIME_DIR/bus) exists.
bool isAvailable();
// When there is none, points DBUS_SESSION_BUS_ADDRESS at an address no library connects to, so that nothing
// in the process launches a bus. Call it first thing in main(). True when there was no session bus.
bool preventAutolaunch();
} // namespace SessionBus
