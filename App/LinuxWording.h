#pragma once

#include "Foundation/LinuxWording.h"
#include "Platform/DesktopWording.h"

#include <QString>

// The user-visible texts of the application that name this desktop's own places, programs and services: the
// X display, the sound server, the processor, the keyring, the Super and Alt keys. Each one says what failed
// or what to do in the terms of this desktop. They are kept together, declared here and written in
// LinuxWording.cpp, so that all of them can be reviewed in one place; the few that the layers below the
// application say themselves are in Foundation/LinuxWording.h, included here.
namespace LinuxWording {

// The texts of each kind of desktop, which its services carry.
DesktopWording x11Desktop();
DesktopWording waylandDesktop();

// The header of the on-device engine's model section.
QString whisperModelHeader();

// Where the two local engines run: on this computer, on its processor.
QString ziziveLatencyHint();
QString whisperLatencyHint();
QString localProcessingTitle();
QString whisperOnboardingSubtitle();

// Diagnostics lines (not localised) that name what stands in for the original platform's services: the
// program's desktop entry and folder, and the X display's keyboard access.
QString runtimeIdentity(const QString& desktopEntry, const QString& programFolder, const QString& executable,
                        qint64 pid);
QString keyboardAccessCheckRequested();
QString keyboardAccessFoundInstallingKey();

// Shortcut keys as the keyboard names them: Command is Super, Option is Alt.
QString rightCommand();
QString leftCommand();
QString rightOption();
QString leftOption();
QString leftCommandLeftOption();
QString leftCommandRightOption();
QString rightCommandLeftOption();
QString rightCommandRightOption();

// The microphone's name when the sound server names no default input device.
QString systemDefaultMicrophone();
// Where the lines go and how sway takes them, beside the lines the guide and the dashboard show.
QString swayBindingsInstruction();
// The custom shortcut of a desktop that toggles: what to add, beside the command shown with its Copy button,
// and the ready text once it was used.
QString customShortcutInstruction();
QString customShortcutReady();
// Where the windows show the dictation key before it reaches Lumo: what it still needs, in a few words beside
// its key caps and in a sentence where there is room.
QString swayLinesNeeded();
QString swayLinesNeededSentence();
// In a few words beside the key's caps: the connection that reports sway's bindings keeps failing or is down,
// whatever its configuration holds.
QString swayConnectionNeeded();
QString customShortcutNeeded();
QString customShortcutNeededSentence();
// The desktop's custom shortcut as the windows show it, whose keys are the user's own: its key cap, and how
// it is used (pressed once to start and once to end) under the cap, in the guide's welcome, the guide's test
// and the dashboard's test field.
QString customShortcutKeyCap();
QString customShortcutUse();
QString customShortcutWelcomeLine();
QString customShortcutTryIt();
QString customShortcutTryItHint();
QString customShortcutScratchpadPlaceholder();
// The dashboard's test field while the dictation key does not reach Lumo yet (`key` names it): until sway has
// Lumo's lines, and until the desktop hands the key over.
QString swayLinesScratchpadPlaceholder(const QString& key);
QString keyMissingScratchpadPlaceholder(const QString& key);
// Another program holds the keyboard so that the dictation key is not seen (`holder` names it).
QString keyboardHeldBy(const QString& holder);
// No input source to record from: the status line, and the last error that says what to do.
QString noMicrophoneStatus();
QString noMicrophoneError();

// The settings window's dictation page: where the microphone is chosen, and the state of the global key,
// which needs an X display rather than a permission (so its button checks again instead of opening a pane).
QString dictationSectionFooter();
QString checkKeyboardAccess();
// Where the compositor's own key bindings hand the key to Lumo: the lines to put in its configuration, per
// compositor, each with a button that copies them; and the trigger a desktop's shortcut service assigned.
QString compositorBindingsHeader();
QString compositorBindingsFooter();
QString customShortcutTitle();
QString swayBindingsTitle();
QString hyprlandBindingsTitle();
QString copyBindings();
QString bindingsCopied();
QString assignedTriggerLabel();
// The shortcut recorder's prompt, naming the keys as the keyboard does.
QString shortcutRecorderPrompt();

// The dashboard's warnings: the dictation key needs the X display's keyboard access, and the microphone is
// chosen in the desktop's sound settings, which may be missing.
QString openSoundSettings();
QString noSoundSettingsProgram();

// API keys live in the desktop keyring (the Secret Service).
QString savedInKeyring();
QString keyringReadFailed();
QString keyStorageFooter(const QString& environmentVariable);
// A key field while the keyring is asked, and when it did not answer in time: a save or removal that got no
// answer was sent, and the keyring may still carry it out once it answers again.
QString readingKeyring();
QString savingInKeyring();
QString removingFromKeyring();
QString keyringNotAnswering();
QString keyMayStillBeSaved();
QString keyMayStillBeRemoved();
// The last error after such a save or removal.
QString keyringMayStillSaveKeyError();
QString keyringMayStillRemoveKeyError();

// The on-device model section: models are cached on this computer and prepared for its processor.
QString whisperModelFooter();
QString whisperModelDownloadMessage(const QString& label, const QString& size);
QString whisperModelReady();
QString whisperModelPreparing();

// The Zizive section: the runtime is installed once from a terminal.
QString ziziveSectionHeader();
QString ziziveSectionFooter();
// The guide's Zizive card and the status while the runtime is missing.
QString ziziveOnboardingSubtitle();
QString ziziveNotSetUpStatus();

// The engine page: the advanced engines are set up on the Advanced page (a page of the sidebar, not a tab).
QString advancedIntegrationsFooter();

// The first-run guide's permissions step: the two things dictation needs here are a microphone the sound
// server offers and an X display the dictation key can be heard on; neither is granted in a settings pane.
QString keyboardAccessTitle();
QString noMicrophoneHint();
// The engine and setup steps: the local engines run on this computer, keys go to the keyring.
QString localEnginesHeader();
QString ziziveSetupTitle();
QString ziziveSetupExplanation();
QString whisperSetupExplanation();
QString keySetupExplanation();

// The privacy page: where history and keys are kept, the latest transcript in the tray's menu, and the
// badge of a chain that stays on this computer.
QString privacyFooter();
QString keepRecentTranscriptInMenu();
QString fullyLocalBadge();

// The first-run guide's cleanup model: Ollama keeps the text on this computer or its network, and the pill of
// a setup in which nothing leaves the computer.
QString ollamaStaysPrivate();
QString groqOrPrivateOllama();
QString runsEntirelyOnThisComputer();

} // namespace LinuxWording
