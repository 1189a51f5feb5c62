#pragma once

#include <QString>

#include <optional>

// Lumo lives in a desktop session: an X display it can reach, or a Wayland compositor. Without either, Qt
// would end the process with an abort and advice to reinstall; main() says what is missing instead and exits.
namespace DisplaySession {
// None when there is a display to run on, or when Qt was asked for a platform of another kind (offscreen, for
// tests and screenshots). Otherwise the text that says what is missing.
std::optional<QString> missing();
// Whether Lumo runs as a Wayland client: in a Wayland session, even where Xwayland sets DISPLAY too. A
// session of neither kind runs on X11 (Qt was asked for another platform).
bool isWayland();
// Before the QApplication exists: in a Wayland session Lumo's windows are the compositor's own clients; with
// an X display (Xwayland included) Qt runs on it whatever platform the environment prefers, because the
// dictation key, the paste keys and the active window are X11's.
void selectQtPlatform(bool wayland);
// Once the QApplication exists: whether a tray icon shown now reaches a tray. Where a StatusNotifier host
// runs, Qt hands the icon to it; on the X display, Qt's own icon waits for a tray to appear. Anywhere else (a
// Wayland session without a StatusNotifier host) there is none: Qt would fall back on that X11 icon, which
// cannot work there and asks the platform for a signal only Qt's X11 platform has.
bool trayReachable();
} // namespace DisplaySession
