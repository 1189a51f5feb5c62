#include "Foundation/LinuxWording.h"

#include <QCoreApplication>

namespace LinuxWording {

QString whisperEngineName()
{
    return QStringLiteral("Whisper");
}

QString whisperLoadingModel(const QString& model)
{
    return QStringLiteral("WhisperKit loading model '%1' — whisper.cpp reads it into memory…").arg(model);
}

QString whisperPrewarmStarting()
{
    return QStringLiteral("WhisperKit prewarm: running a short silence through whisper.cpp (one-time)…");
}

QString keyboardListenerInstalled(const QString& shortcut)
{
    return QStringLiteral("Global hotkey keyboard listener installed. shortcut=") + shortcut;
}

QString keyboardListenerLost(const QString& reason)
{
    return QStringLiteral(
               "Global hotkey keyboard listener lost the X display: connection lost (%1). Rearming.")
        .arg(reason);
}

QString keyboardListenerReenabled()
{
    return QStringLiteral("Global hotkey keyboard listener was found disabled; re-enabled.");
}

QString audioCaptureStartFailed()
{
    return QCoreApplication::translate("AudioRecorderError", "PulseAudio capture start failed: ");
}

QString keyboardListenerFailed()
{
    return QCoreApplication::translate("HotkeyError",
                                       "Failed to listen to the keyboard through X11 (XInput 2.1 and XTest). "
                                       "The X display is probably not reachable.");
}

QString globalKeysNotAvailable()
{
    return QCoreApplication::translate(
        "HotkeyError", "Global hotkeys need an X11 session with XInput 2.1 and XTest, which this "
                       "desktop does not provide.");
}

QString enableGlobalKeys()
{
    return QCoreApplication::translate(
        "HotkeyError", "Log in to an X11 session (Lumo needs an X display with XInput 2.1 and XTest).");
}

QString desktopShortcutsPending()
{
    //: Global hotkey access on Wayland: the desktop has not answered yet
    return QCoreApplication::translate("AppState",
                                       "Waiting for the desktop to hand over the dictation shortcut.");
}

QString desktopShortcutsRefused(const QString& reason)
{
    //: Global hotkey access on Wayland: the desktop refused the shortcuts; %1 is its answer
    return QCoreApplication::translate(
               "AppState", "The desktop did not hand over the dictation shortcut (%1). Check again "
                           "to be asked once more, or bind “lumo --dictation toggle” to a custom "
                           "shortcut in the desktop's keyboard settings.")
        .arg(reason);
}

QString desktopShortcutsClosed()
{
    //: Global hotkey access on Wayland: the desktop took the shortcuts back
    return QCoreApplication::translate(
        "AppState", "The desktop took the dictation shortcut back. Check again to be asked once more.");
}

QString swayBindingsUnheard(const QString& reason)
{
    //: Global hotkey access under sway: its IPC socket, which reports the key bindings, failed
    return QCoreApplication::translate("AppState", "Lumo cannot hear sway's key bindings (%1). It keeps "
                                                   "trying; is Lumo running within your sway session?")
        .arg(reason);
}

QString swayConnectionKeepsFailing(const QString& reason)
{
    //: Global hotkey access under sway: its IPC socket takes Lumo's connection but breaks it again each time
    return QCoreApplication::translate("AppState", "The connection to sway keeps failing (%1), so the key "
                                                   "cannot work. Lumo keeps trying.")
        .arg(reason);
}

QString swayBindingsMissing()
{
    //: Global hotkey access under sway: none of Lumo's key bindings has been seen yet
    return QCoreApplication::translate("AppState", "The key needs sway's bindings: add Lumo's lines to "
                                                   "~/.config/sway/config, then run swaymsg reload.");
}

QString desktopCustomShortcut()
{
    //: Global hotkey access on Wayland: the desktop neither hands shortcuts over nor binds key releases
    return QCoreApplication::translate(
        "AppState",
        "Bind “lumo --dictation toggle” to a custom shortcut in the desktop's keyboard settings.");
}

QString ziziveRuntimeMissing()
{
    return QStringLiteral("Local Zizive is not set up. Run the setup script in a terminal (see Settings › "
                          "Advanced), then choose Local Zizive.");
}

} // namespace LinuxWording
