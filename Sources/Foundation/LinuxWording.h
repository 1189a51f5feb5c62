#pragma once

#include <QString>

// The texts of the layers below the application (the engines, the global hotkey, the recorder, the desktop's
// shortcuts) that name this desktop's own places, programs and services: the X display, the sound server,
// sway's bindings, whisper.cpp. Each one says what failed or what to do in the terms of this desktop. The
// application's own texts of the kind are in App/LinuxWording.h, which includes these: the two files are the
// one table of such texts, split where the layers are.
namespace LinuxWording {

// The on-device engine is whisper.cpp here: users see it as "Whisper", whatever the code calls it.
QString whisperEngineName();

// Diagnostics lines of the on-device engine (not localised): whisper.cpp reads the model file into memory.
QString whisperLoadingModel(const QString& model);
QString whisperPrewarmStarting();

// Diagnostics lines (not localised) of the keyboard listener of the global key.
QString keyboardListenerInstalled(const QString& shortcut);
QString keyboardListenerLost(const QString& reason);
QString keyboardListenerReenabled();

// The microphone recording could not start: the sound server is what failed here.
QString audioCaptureStartFailed();

// The keyboard cannot be watched: the first line of the error the global hotkey raises.
QString keyboardListenerFailed();
// The global hotkey cannot be offered at all: the first line of the error raised when this desktop lacks
// what it takes to watch the keyboard (there is no permission to grant here, only a kind of session to have).
QString globalKeysNotAvailable();
// The second line of both global-hotkey errors: what the user can do about it.
QString enableGlobalKeys();

// On a Wayland session the desktop hands the dictation key over through its global shortcuts: it is still
// being asked, it refused (`reason` is its answer), or it took the shortcuts back.
QString desktopShortcutsPending();
QString desktopShortcutsRefused(const QString& reason);
QString desktopShortcutsClosed();
// sway's key bindings hand the key over through its IPC socket, and that socket failed (`reason`).
QString swayBindingsUnheard(const QString& reason);
// sway takes the connection to its IPC socket but it breaks again soon after, each time (`reason`).
QString swayConnectionKeepsFailing(const QString& reason);
// Neither has sway reported one of Lumo's bindings nor does its configuration hold them: the lines are
// missing, or sway has not been reloaded since they were added.
QString swayBindingsMissing();
// Neither the portal's shortcuts nor key bindings that see the release: the user binds a shortcut to toggle.
QString desktopCustomShortcut();

// The engine's error while the Zizive runtime is missing.
QString ziziveRuntimeMissing();

} // namespace LinuxWording
