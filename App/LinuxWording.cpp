#include "LinuxWording.h"

#include <QCoreApplication>

namespace LinuxWording {

namespace {
namespace x11 {
QString keyboardAccessCheck(bool granted)
{
    return QStringLiteral("Keyboard access check (X display): granted=") +
           (granted ? QStringLiteral("true") : QStringLiteral("false"));
}

QString grantKeyboardAccess()
{
    //: Status message
    return QCoreApplication::translate("AppState",
                                       "Log in to an X11 session (XInput 2.1 and XTest), then relaunch.");
}

QString keyboardAccessMissing()
{
    //: Global hotkey access: the X display the dictation key needs is missing
    return QCoreApplication::translate("LumoSettingsView", "Needs an X11 session");
}

QString keyboardAccessMissingWarning()
{
    //: Permission warning pill
    return QCoreApplication::translate("LumoDashboardView",
                                       "X11 keyboard access missing — the hotkey and pasting need it");
}

QString permissionsExplanation()
{
    //: First-run guide: explanation of the permissions step
    return QCoreApplication::translate("OnboardingView",
                                       "Lumo needs both to work everywhere on your desktop. "
                                       "Nothing runs in the background.");
}

// Lumo hears every key: Esc cancels and the digits pick a mode whatever started the dictation, and the
// dictation key ends one that a toggle started.
QString recordingHint(const KeyboardAccess& access, bool held, const QString& key)
{
    if (!access.granted) {
        return {};
    }
    if (held) {
        //: HUD hint: release key to insert, Esc cancels, digits switch mode
        return QCoreApplication::translate("RecordingHUDView", "Release · Esc · 1–9");
    }
    //: HUD hint of a dictation started from the tray or a command: press the dictation key (%1) to insert,
    //: Esc cancels, digits switch mode
    return QCoreApplication::translate("RecordingHUDView", "%1 · Esc · 1–9").arg(key);
}

QString forgingHint(const KeyboardAccess& access, const QString&)
{
    //: HUD hint while forging: Esc cancels
    return access.granted ? QCoreApplication::translate("RecordingHUDView", "Esc · cancel") : QString();
}

QString modePickerHint()
{
    //: Mode picker hint
    return QCoreApplication::translate(
        "ModePicker", "Tip: press 1–9 while dictating to use another mode for that dictation only.");
}

QString modesFooter()
{
    //: Settings section footer
    return QCoreApplication::translate("IntelligencePage",
                                       "Press 1–9 while dictating to use a mode for a single dictation.");
}

QString modeStepExplanation()
{
    //: Explanation of the guide's mode step
    return QCoreApplication::translate(
        "ModeStep", "Choose what happens to your dictation before it is inserted. Switch anytime with 1–9.");
}

QString appRulesFooter()
{
    //: Settings section footer
    return QCoreApplication::translate(
        "AppRulesSection",
        "When you dictate into one of these apps, Lumo switches to that mode automatically — e.g. VibeCode "
        "in your editor and Professional in your mail program. A 1–9 press still wins. The app list shows "
        "currently running apps.");
}
} // namespace x11

namespace wayland {
QString keyboardAccessCheck(bool granted)
{
    return QStringLiteral("Keyboard access check (desktop shortcuts): granted=") +
           (granted ? QStringLiteral("true") : QStringLiteral("false"));
}

QString grantKeyboardAccess()
{
    //: Status message on Wayland
    return QCoreApplication::translate(
        "AppState", "Allow Lumo's dictation shortcut when the desktop asks, or bind the key as "
                    "Settings › Dictation shows.");
}

QString keyboardAccessMissing()
{
    //: Global hotkey access on Wayland: the desktop has not handed the dictation key to Lumo yet
    return QCoreApplication::translate("LumoSettingsView", "Not handed over yet");
}

QString keyboardAccessMissingWarning()
{
    //: Permission warning pill on Wayland
    return QCoreApplication::translate("LumoDashboardView", "The dictation key does not reach Lumo yet");
}

QString enableGlobalKeys()
{
    //: What makes the dictation key work on Wayland
    return QCoreApplication::translate(
        "HotkeyError", "On Wayland the desktop hands the dictation key to Lumo: allow Lumo's shortcut when "
                       "the desktop asks, or bind the key as Settings › Dictation shows.");
}

QString permissionsExplanation()
{
    //: First-run guide on Wayland: explanation of the permissions step
    return QCoreApplication::translate(
        "OnboardingView", "Lumo needs both to work everywhere on your desktop. On Wayland the desktop "
                          "hands Lumo the dictation key: the row below says how on this desktop.");
}

// The desktop hands Lumo the dictation key and a cancel of its own: the compositor's lines bind Esc with the
// dictation key's modifier held, the desktop's shortcut service a cancel the user chose, and a custom
// shortcut that toggles binds no cancel at all. With no key held, the lines' cancel is named with the key on
// the dictation key's other side (`key`): it sets the same modifier, and unlike the dictation key its press
// starts no recording, which the cancel would end instead of the dictation being forged.
QString cancelKey(const KeyboardAccess& access, bool keyHeld, const QString& key)
{
    if (access.customShortcut) {
        return {};
    }
    if (access.compositorBindings) {
        //: The cancel of sway's and Hyprland's lines while no key is held: Esc with the key (%1) on the
        //: dictation key's other side, which sets the same modifier
        return keyHeld ? QStringLiteral("Esc")
                       : QCoreApplication::translate("RecordingHUDView", "%1+Esc").arg(key);
    }
    return access.assignedCancelTrigger;
}

QString recordingHint(const KeyboardAccess& access, bool held, const QString& key)
{
    if (!access.granted) {
        return {};
    }
    // A toggle ends with a press of the key, which the hint names alone: a cancel beside it would not fit,
    // the HUD's close button cancels meanwhile, and the cancel shows once the text is forged.
    if (!held && access.customShortcut) {
        //: HUD hint on Wayland where the desktop's custom shortcut toggles: press it to insert
        return QCoreApplication::translate("RecordingHUDView", "Press your shortcut");
    }
    if (!held) {
        //: HUD hint on Wayland of a dictation started from the tray or a command: press the dictation key
        //: (%1) to insert
        return QCoreApplication::translate("RecordingHUDView", "Press %1").arg(key);
    }
    //: HUD hint on Wayland: release the key to insert
    const QString release = QCoreApplication::translate("RecordingHUDView", "Release");
    const QString cancel = cancelKey(access, true, key);
    return cancel.isEmpty() ? release : release + QStringLiteral(" · ") + cancel;
}

QString forgingHint(const KeyboardAccess& access, const QString& otherSide)
{
    const QString cancel = access.granted ? cancelKey(access, false, otherSide) : QString();
    //: HUD hint while forging on Wayland: the cancel key (%1) cancels
    return cancel.isEmpty() ? QString()
                            : QCoreApplication::translate("RecordingHUDView", "%1 · cancel").arg(cancel);
}

// The desktop hands Lumo only the dictation and cancel keys: a digit typed while dictating goes to the
// application, and the texts leave the digits out.
QString modePickerHint()
{
    return {};
}

QString modesFooter()
{
    return {};
}

QString modeStepExplanation()
{
    //: Explanation of the guide's mode step on Wayland, where no key picks a mode while dictating
    return QCoreApplication::translate("ModeStep",
                                       "Choose what happens to your dictation before it is inserted.");
}

QString appRulesFooter()
{
    //: Settings section footer on Wayland, where no key picks a mode while dictating
    return QCoreApplication::translate(
        "AppRulesSection",
        "When you dictate into one of these apps, Lumo switches to that mode automatically — e.g. VibeCode "
        "in your editor and Professional in your mail program. The app list shows currently running apps.");
}
} // namespace wayland
} // namespace

DesktopWording x11Desktop()
{
    return DesktopWording{
        .keyboardAccessCheck = x11::keyboardAccessCheck,
        .grantKeyboardAccess = x11::grantKeyboardAccess,
        .keyboardAccessMissing = x11::keyboardAccessMissing,
        .keyboardAccessMissingWarning = x11::keyboardAccessMissingWarning,
        .enableGlobalKeys = enableGlobalKeys,
        .permissionsExplanation = x11::permissionsExplanation,
        .recordingHint = x11::recordingHint,
        .forgingHint = x11::forgingHint,
        .modePickerHint = x11::modePickerHint,
        .modesFooter = x11::modesFooter,
        .modeStepExplanation = x11::modeStepExplanation,
        .appRulesFooter = x11::appRulesFooter,
        .modeChipsShowDigits = true,
    };
}

DesktopWording waylandDesktop()
{
    return DesktopWording{
        .keyboardAccessCheck = wayland::keyboardAccessCheck,
        .grantKeyboardAccess = wayland::grantKeyboardAccess,
        .keyboardAccessMissing = wayland::keyboardAccessMissing,
        .keyboardAccessMissingWarning = wayland::keyboardAccessMissingWarning,
        .enableGlobalKeys = wayland::enableGlobalKeys,
        .permissionsExplanation = wayland::permissionsExplanation,
        .recordingHint = wayland::recordingHint,
        .forgingHint = wayland::forgingHint,
        .modePickerHint = wayland::modePickerHint,
        .modesFooter = wayland::modesFooter,
        .modeStepExplanation = wayland::modeStepExplanation,
        .appRulesFooter = wayland::appRulesFooter,
        .modeChipsShowDigits = false,
    };
}

QString whisperModelHeader()
{
    //: Settings section header of the on-device (Whisper) model
    return QCoreApplication::translate("WhisperKitModelSection", "Whisper model");
}

QString ziziveLatencyHint()
{
    //: Engine latency hint
    return QCoreApplication::translate("LumoSpeechBackendChoice", "Runs on this computer — Danish");
}

QString whisperLatencyHint()
{
    //: Engine latency hint
    return QCoreApplication::translate("LumoSpeechBackendChoice", "Runs on this computer — CPU");
}

QString localProcessingTitle()
{
    //: Privacy panel: where audio is processed
    return QCoreApplication::translate("LumoSpeechBackendChoice", "Local transcription on this computer");
}

QString whisperOnboardingSubtitle()
{
    //: Onboarding engine subtitle: WhisperKit
    return QCoreApplication::translate(
        "LumoSpeechBackendChoice", "Built in · downloads a model once, then runs entirely on your computer");
}

QString runtimeIdentity(const QString& desktopEntry, const QString& programFolder, const QString& executable,
                        qint64 pid)
{
    return QStringLiteral("Runtime identity: desktopEntry=%1, programFolder=%2, executablePath=%3, pid=%4")
        .arg(desktopEntry, programFolder, executable)
        .arg(pid);
}

QString keyboardAccessCheckRequested()
{
    return QStringLiteral("User asked to check the keyboard access");
}

QString keyboardAccessFoundInstallingKey()
{
    return QStringLiteral("Keyboard access is there; installing the dictation key from the check");
}

QString rightCommand()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Right Super");
}

QString leftCommand()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Left Super");
}

QString rightOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Right Alt");
}

QString leftOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Left Alt");
}

QString leftCommandLeftOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Left Super + Left Alt");
}

QString leftCommandRightOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Left Super + Right Alt");
}

QString rightCommandLeftOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Right Super + Left Alt");
}

QString rightCommandRightOption()
{
    //: Shortcut key name
    return QCoreApplication::translate("LumoShortcutChoice", "Right Super + Right Alt");
}

QString systemDefaultMicrophone()
{
    return QStringLiteral("System Default");
}

QString swayBindingsInstruction()
{
    //: Beside sway's binding lines in the guide and the dashboard
    return QCoreApplication::translate(
        "AppState", "Add these lines to ~/.config/sway/config, run swaymsg reload, then press the key: "
                    "Lumo notices the first press.");
}

QString swayLinesNeeded()
{
    //: Under the dictation key's caps in the dashboard while sway has not handed the key over
    return QCoreApplication::translate("LumoDashboardView", "Needs sway's lines");
}

QString swayConnectionNeeded()
{
    //: Under the dictation key's caps in the dashboard and on the settings' dictation page while the
    //: connection to sway, which reports its key bindings, fails
    return QCoreApplication::translate("LumoDashboardView", "No connection to sway");
}

QString swayLinesNeededSentence()
{
    //: Under the dictation key in the guide's welcome while sway has not handed the key over
    return QCoreApplication::translate(
        "OnboardingView", "The key works once sway has Lumo's lines: the guide shows them in a moment.");
}

QString customShortcutNeeded()
{
    //: Under the dictation key's caps in the dashboard while the desktop's custom shortcut has not been used
    return QCoreApplication::translate("LumoDashboardView", "Needs a desktop shortcut");
}

QString customShortcutNeededSentence()
{
    //: In the guide's welcome while the desktop's custom shortcut has not been used
    return QCoreApplication::translate(
        "OnboardingView",
        "This desktop starts Lumo with a shortcut of its own: the guide shows how to add it "
        "in a moment.");
}

QString customShortcutKeyCap()
{
    //: Key cap of the desktop's custom shortcut, whose keys the user chose in the desktop's settings
    return QCoreApplication::translate("LumoShortcutChoice", "Your shortcut");
}

QString customShortcutUse()
{
    //: Under the custom shortcut's key cap in the dashboard: pressed to start and pressed again to end
    return QCoreApplication::translate("LumoDashboardView", "Press — speak — press");
}

QString customShortcutWelcomeLine()
{
    //: First-run guide: the welcome step's instruction where the desktop's custom shortcut toggles
    return QCoreApplication::translate("OnboardingView", "Press your shortcut. Speak. Press it again.");
}

QString customShortcutTryIt()
{
    //: Explanation of the guide's test dictation step where the desktop's custom shortcut toggles
    return QCoreApplication::translate("OnboardingView",
                                       "Click the field, press your shortcut, say something — and press it "
                                       "again.");
}

QString customShortcutTryItHint()
{
    //: Hint under the guide's test field where the desktop's custom shortcut toggles
    return QCoreApplication::translate("OnboardingView", "Press, speak, press — Lumo writes it right here.");
}

QString customShortcutScratchpadPlaceholder()
{
    //: Scratchpad placeholder where the desktop's custom shortcut toggles
    return QCoreApplication::translate("Scratchpad",
                                       "Click here, press your shortcut and say hello to Lumo.");
}

QString swayLinesScratchpadPlaceholder(const QString& key)
{
    //: Scratchpad placeholder while sway has not handed the dictation key (%1) over
    return QCoreApplication::translate(
               "Scratchpad", "Once sway has Lumo's lines, click here, hold %1 and say hello to Lumo.")
        .arg(key);
}

QString keyMissingScratchpadPlaceholder(const QString& key)
{
    //: Scratchpad placeholder while the dictation key (%1) does not reach Lumo
    return QCoreApplication::translate(
               "Scratchpad",
               "Once the dictation key reaches Lumo, click here, hold %1 and say hello to Lumo.")
        .arg(key);
}

QString customShortcutInstruction()
{
    //: Beside the toggle command in the guide, the dashboard and the settings
    return QCoreApplication::translate(
        "AppState", "This desktop does not hand its keys to programs. In its keyboard settings, add a custom "
                    "shortcut that runs this command: press it once to start a dictation and again to end "
                    "it.");
}

QString customShortcutReady()
{
    //: Status message when ready to dictate with the desktop's custom shortcut
    return QCoreApplication::translate(
        "AppState", "Press your shortcut to start and end a dictation — Lumo is listening");
}

QString keyboardHeldBy(const QString& holder)
{
    //: Explanation when secure input blocks the hotkey
    return QCoreApplication::translate(
               "AppState", "“%1” is holding the keyboard (e.g. a password prompt), so the desktop hides "
                           "the dictation key from Lumo. Close the prompt or quit that program to "
                           "release it.")
        .arg(holder);
}

QString noMicrophoneStatus()
{
    //: Status message
    return QCoreApplication::translate("AppState", "Connect a microphone");
}

QString noMicrophoneError()
{
    return QStringLiteral("The sound server offers no microphone. Connect one, or pick an input in the sound "
                          "settings.");
}

QString dictationSectionFooter()
{
    //: Settings section footer
    return QCoreApplication::translate(
        "LumoSettingsView",
        "Lumo records from the sound server's default input device — change the microphone in your "
        "desktop's sound settings. What happens to the text is decided by the selected mode.");
}

QString checkKeyboardAccess()
{
    //: Button that checks the global hotkey access again
    return QCoreApplication::translate("LumoSettingsView", "Check again");
}

QString compositorBindingsHeader()
{
    //: Settings section header: the key binding lines for the user's compositor configuration
    return QCoreApplication::translate("LumoSettingsView", "Key bindings for your compositor");
}

QString compositorBindingsFooter()
{
    //: Settings section footer under the key binding lines
    return QCoreApplication::translate(
        "LumoSettingsView",
        "This desktop hands keys to programs through its own key bindings. Add the lines for your compositor "
        "to its configuration and reload it: holding the key starts a dictation, letting go ends it, and Esc "
        "while the key is held cancels it. Once it is let go, Esc with the same key on the other side (Left "
        "Super for Right Super) cancels the text being forged. sway's lines start no program: sway tells the "
        "running Lumo. "
        "Typing digits to choose a mode works only in an X11 session.");
}

QString customShortcutTitle()
{
    //: Title of the command a custom keyboard shortcut of the desktop runs
    return QCoreApplication::translate("LumoSettingsView", "Custom shortcut");
}

QString swayBindingsTitle()
{
    //: Title of the key binding lines for sway's configuration
    return QCoreApplication::translate("LumoSettingsView", "sway");
}

QString hyprlandBindingsTitle()
{
    //: Title of the key binding lines for Hyprland
    return QCoreApplication::translate("LumoSettingsView", "Hyprland");
}

QString copyBindings()
{
    //: Button that copies key binding lines to the clipboard
    return QCoreApplication::translate("LumoSettingsView", "Copy");
}

QString bindingsCopied()
{
    //: Button text after the key binding lines were copied
    return QCoreApplication::translate("LumoSettingsView", "Copied");
}

QString assignedTriggerLabel()
{
    //: Settings row label: the shortcut the desktop's own shortcut settings assigned to dictation
    return QCoreApplication::translate("LumoSettingsView", "Shortcut set by your desktop");
}

QString shortcutRecorderPrompt()
{
    //: Shortcut recorder status while recording
    return QCoreApplication::translate("ShortcutRecorderButton",
                                       "Press a modifier key, or Super + Alt together.");
}

QString openSoundSettings()
{
    //: Button opening the desktop's sound settings
    return QCoreApplication::translate("LumoDashboardView", "Open Sound Settings");
}

QString noSoundSettingsProgram()
{
    //: Shown when no sound settings program is installed
    return QCoreApplication::translate(
        "LumoDashboardView", "No sound settings program was found. Pick an input device in your desktop's "
                             "sound settings, or install pavucontrol.");
}

QString savedInKeyring()
{
    //: API key status
    return QCoreApplication::translate("LumoSettingsView", "Saved in the keyring");
}

QString keyringReadFailed()
{
    //: API key status
    return QCoreApplication::translate("LumoSettingsView", "Keyring read failed");
}

QString keyStorageFooter(const QString& environmentVariable)
{
    //: API key section footer; %1 is an environment variable such as GROQ_API_KEY
    return QCoreApplication::translate("LumoSettingsView", "Stored in the desktop keyring. Without a saved "
                                                           "key, Lumo falls back to %1 from the environment.")
        .arg(environmentVariable);
}

QString readingKeyring()
{
    //: API key status while the stored key is read from the keyring
    return QCoreApplication::translate("LumoSettingsView", "Reading the keyring …");
}

QString savingInKeyring()
{
    //: API key status while the key is being stored in the keyring
    return QCoreApplication::translate("LumoSettingsView", "Saving in the keyring …");
}

QString removingFromKeyring()
{
    //: API key status while the stored key is being removed from the keyring
    return QCoreApplication::translate("LumoSettingsView", "Removing from the keyring …");
}

QString keyringNotAnswering()
{
    //: API key status when the keyring did not answer a read in time
    return QCoreApplication::translate("LumoSettingsView", "Keyring not answering");
}

QString keyMayStillBeSaved()
{
    //: API key status when the keyring did not answer a save in time; it may still store the key later
    return QCoreApplication::translate("LumoSettingsView",
                                       "Keyring not answering — the key may still be saved");
}

QString keyMayStillBeRemoved()
{
    //: API key status when the keyring did not answer a removal in time; it may still remove the key later
    return QCoreApplication::translate("LumoSettingsView",
                                       "Keyring not answering — the key may still be removed");
}

QString keyringMayStillSaveKeyError()
{
    //: Last error when the keyring did not answer a save of an API key in time
    return QCoreApplication::translate(
        "SettingsOperations", "The keyring did not answer in time. It may still save the API key once "
                              "it answers; Lumo then reads the key again.");
}

QString keyringMayStillRemoveKeyError()
{
    //: Last error when the keyring did not answer a removal of an API key in time
    return QCoreApplication::translate("SettingsOperations",
                                       "The keyring did not answer in time. It may still remove the API key "
                                       "once it answers; Lumo then reads the key again.");
}

QString whisperModelFooter()
{
    //: Footer of the on-device model section
    return QCoreApplication::translate("WhisperKitModelSection",
                                       "Models download once and are cached on this computer, then run fully "
                                       "offline. Large v3 Turbo is the more accurate of the two; Small is a "
                                       "lightweight fallback for slower computers.");
}

QString whisperModelDownloadMessage(const QString& label, const QString& size)
{
    //: Message of the model download question; %1 is the model, %2 its approximate size
    return QCoreApplication::translate("WhisperKitModelSection",
                                       "%1 (%2) downloads to this computer and then runs offline. It’s only "
                                       "downloaded once.")
        .arg(label, size);
}

QString whisperModelReady()
{
    //: On-device model status
    return QCoreApplication::translate("WhisperKitModelSection", "Downloaded — ready on this computer");
}

QString whisperModelPreparing()
{
    //: On-device model status while the engine loads the model for the first time
    return QCoreApplication::translate(
        "WhisperKitModelSection",
        "Preparing the model for this computer — one-time, may take a couple of minutes");
}

QString ziziveSectionHeader()
{
    //: Settings section header
    return QCoreApplication::translate("LocalZiziveSection", "Zizive on this computer");
}

QString ziziveSectionFooter()
{
    //: Settings section footer
    return QCoreApplication::translate(
        "LocalZiziveSection", "Zizive runs Danish speech entirely on this computer. Set it up once in "
                              "a terminal, then Lumo detects it here.");
}

QString ziziveOnboardingSubtitle()
{
    //: Onboarding engine subtitle: Zizive
    return QCoreApplication::translate("LumoSpeechBackendChoice",
                                       "Offline · needs one setup command in a terminal");
}

QString ziziveNotSetUpStatus()
{
    //: Status message when Zizive runtime is not set up
    return QCoreApplication::translate("EngineConfigurator",
                                       "Set up Zizive in a terminal — see Settings › Advanced.");
}

QString advancedIntegrationsFooter()
{
    //: Engine page section footer
    return QCoreApplication::translate("EnginePage",
                                       "Most people use Groq or OpenAI. ElevenLabs and on-device Zizive are "
                                       "advanced — set them up on the Advanced page.");
}

QString keyboardAccessTitle()
{
    //: First-run guide: title of the row for the global dictation key's access to the keyboard
    return QCoreApplication::translate("OnboardingView", "Keyboard access");
}

QString noMicrophoneHint()
{
    //: First-run guide: shown while the sound server offers no microphone
    return QCoreApplication::translate("OnboardingView",
                                       "Connect a microphone or choose one as the input device in your "
                                       "desktop's sound settings — Lumo notices it here.");
}

QString localEnginesHeader()
{
    //: First-run guide: header of the engines that run locally
    return QCoreApplication::translate("OnboardingView", "ON THIS COMPUTER — PRIVATE, OFFLINE");
}

QString ziziveSetupTitle()
{
    //: First-run guide: title of the Zizive setup step
    return QCoreApplication::translate("OnboardingView", "Set up Zizive on this computer");
}

QString ziziveSetupExplanation()
{
    //: First-run guide: explanation of the Zizive setup step
    return QCoreApplication::translate("OnboardingView",
                                       "Run one setup command in a terminal, then Lumo detects it here.");
}

QString whisperSetupExplanation()
{
    //: First-run guide: explanation of the on-device model step
    return QCoreApplication::translate(
        "OnboardingView", "Downloads once, then runs entirely on your computer — no internet needed.");
}

QString keySetupExplanation()
{
    //: First-run guide: explanation of the key entry
    return QCoreApplication::translate("OnboardingView",
                                       "Your key powers transcription. It is stored in your keyring.");
}

QString privacyFooter()
{
    //: Privacy page footer
    return QCoreApplication::translate("PrivacyPage",
                                       "History is stored locally on this computer. API keys live in the "
                                       "desktop keyring. The clipboard is briefly used for pasting and then "
                                       "restored.");
}

QString keepRecentTranscriptInMenu()
{
    //: Settings switch: the tray icon's menu keeps showing the latest transcript
    return QCoreApplication::translate("PrivacyPage", "Keep latest transcript visible in the tray menu");
}

QString fullyLocalBadge()
{
    //: Privacy page: shown when neither the audio nor the text leaves the computer
    return QCoreApplication::translate(
        "PrivacyPage", "Runs locally on this computer — this chain sends nothing to the cloud.");
}

QString ollamaStaysPrivate()
{
    //: Note under Ollama chosen as the guide's cleanup model
    return QCoreApplication::translate(
        "CleanupModelRules", "On this computer or your network — e.g. your DGX. Nothing goes to the cloud.");
}

QString groqOrPrivateOllama()
{
    //: Footer of the guide's cleanup-model section while no local Ollama server answers
    return QCoreApplication::translate(
        "CleanupModelRules",
        "Groq is free and fast. Or run Ollama on this computer or your network to stay fully private.");
}

QString runsEntirelyOnThisComputer()
{
    //: Pill of the guide: neither the audio nor the text leaves the computer
    return QCoreApplication::translate("CleanupModelRules", "Runs entirely on this computer");
}

} // namespace LinuxWording
