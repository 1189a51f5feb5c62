#pragma once

#include <QCoreApplication>
#include <QString>

// The texts that, on the desktop this program was first written for, named a place, product or service that
// Linux does not have. Each one here says what failed or what to do on this desktop instead; every other
// user-visible text stays as it was. Kept together so the rewordings are easy to review.
namespace LinuxWording {

// Where the two local engines run: on this computer, on its processor (there is no neural engine to name).
inline QString ziziveLatencyHint()
{
    //: Engine latency hint
    return QCoreApplication::translate("LumoSpeechBackendChoice", "Runs on this computer — Danish");
}
inline QString whisperLatencyHint()
{
    //: Engine latency hint
    return QCoreApplication::translate("LumoSpeechBackendChoice", "Runs on this computer — CPU");
}
inline QString localProcessingTitle()
{
    //: Privacy panel: where audio is processed
    return QCoreApplication::translate("LumoSpeechBackendChoice", "Local transcription on this computer");
}
inline QString whisperOnboardingSubtitle()
{
    //: Onboarding engine subtitle: WhisperKit
    return QCoreApplication::translate(
        "LumoSpeechBackendChoice", "Built in · downloads a model once, then runs entirely on your computer");
}

// Diagnostics lines of the on-device engine (not localised): whisper.cpp reads the model file into memory where
// the first desktop compiled it for its neural engine.
inline QString whisperLoadingModel(const QString& model)
{
    return QStringLiteral("WhisperKit loading model '%1' — first run downloads the model, then whisper.cpp "
                          "reads it into memory…")
        .arg(model);
}
inline QString whisperPrewarmStarting()
{
    return QStringLiteral("WhisperKit prewarm: running a short silence through whisper.cpp (one-time)…");
}

// Shortcut keys as the keyboard names them: Command is Super, Option is Alt.
inline QString rightCommand()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Right Super");
}
inline QString leftCommand()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Left Super");
}
inline QString rightOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Right Alt");
}
inline QString leftOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Left Alt");
}
inline QString leftCommandLeftOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Left Super + Left Alt");
}
inline QString leftCommandRightOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Left Super + Right Alt");
}
inline QString rightCommandLeftOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Right Super + Left Alt");
}
inline QString rightCommandRightOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Right Super + Right Alt");
}

// The microphone recording could not start: the sound server is what failed here.
inline QString audioCaptureStartFailed()
{
    return QCoreApplication::translate("AudioRecorderError", "PulseAudio capture start failed: ");
}

// The keyboard cannot be watched: the first line of the error the global hotkey raises.
inline QString keyboardListenerFailed()
{
    return QCoreApplication::translate("HotkeyError",
                                       "Failed to listen to the keyboard through X11 (XInput 2.1 and XTest). "
                                       "The X display is probably not reachable.");
}

// The second line of both global-hotkey errors: what the user can do about it.
inline QString enableGlobalKeys()
{
    return QCoreApplication::translate("HotkeyError",
                                       "Log in to an X11 session (Lumo needs an X display with XInput 2.1 and "
                                       "XTest; Wayland without X is not supported).");
}

} // namespace LinuxWording
