#pragma once

#include "Core/PendingDictationHistoryEntry.h"
#include "Settings/LumoAppSettings.h"

#include "DictationHistory/DictationInsertionStatus.h"
#include "Foundation/CancellationToken.h"
#include "Foundation/Completion.h"
#include "Intelligence/DictationMode.h"
#include "Platform/DesktopApplications.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <memory>
#include <optional>

class DictationSession;

// One dictation, from the key press to its applied result. Everything that decides what may happen to this
// dictation's text travels with it through the flow, the transcription pipeline and the paste step, so
// nothing later has to read shared counters that a newer dictation may have changed meanwhile. Several
// dictations may be under way at once: one recording while earlier ones are forged.
//
// Main thread only; shared by the flow and the pipeline for as long as either works on the dictation.
struct DictationContext {
    // Counts the presses: a larger number is a newer dictation. Its place in the paste queue.
    quint64 serial = 0;
    // Raised when the key goes up (AppState.dictationGeneration at that moment); 0 until then.
    qint64 generation = 0;
    // The session that records this dictation and forges it; it serves no other dictation meanwhile.
    std::shared_ptr<DictationSession> session;
    // The engine its recording goes to, settled while it records: the session's, or the same engine with
    // the key the keyring holds now (EngineConfigurator::engineForDictation). None: the session's.
    std::optional<Completion<SharedSpeechToTextBackend>> engine;
    // The application the user was in when the key went down: the text goes there and nowhere else.
    std::optional<DesktopApplication> target;
    // The mode an application rule chose, and the one a digit chose while recording.
    std::optional<DictationMode> appRuleMode;
    std::optional<DictationMode> modeOverride;
    // Fires when the dictation is cancelled: the engine and the language model stop, and its text is never
    // pasted.
    CancellationToken token;
    // The microphone records for it: from the session's start until the release or the cancel.
    bool recording = false;
    // Lumo quit while it recorded (the session ended, the machine shut down): what was said goes to the
    // recovery folder rather than to an engine that has no time left to answer.
    bool endedByQuit = false;
    // The HUD shows its recording: from the press on, unless the press first had to find a microphone.
    bool hudShown = false;
    // What the engine and the mode made of the recording, for the history; none until both have answered.
    std::optional<PendingDictationHistoryEntry> history;
    // What the paste step did with the text; none while it has not run.
    std::optional<DictationInsertionStatus> insertion;
    // No paste chord could be sent on this desktop: the text waits on the clipboard for the user to paste.
    bool leftOnClipboard = false;
    // The text was to be pasted and was not: held back (another application in front, the screen locked),
    // not taken by the target, or no chord could be sent. It is in the history only.
    bool notPasted = false;
    // Where the recording was kept when the engine failed; none otherwise.
    std::optional<QString> keptRecording;

    std::optional<QString> targetName() const
    {
        return target && !target->name.isEmpty() ? std::optional(target->name) : std::nullopt;
    }
    // The digit's mode, else the rule's, else the mode selected now.
    DictationMode mode(const LumoAppSettings& settings) const
    {
        return modeOverride.value_or(appRuleMode.value_or(settings.selectedMode()));
    }
};
