#pragma once

#include "Core/PendingDictationHistoryEntry.h"
#include "Settings/LumoAppSettings.h"

#include "DictationHistory/DictationInsertionStatus.h"
#include "Foundation/CancellationToken.h"
#include "Intelligence/DictationMode.h"
#include "Platform/DesktopApplications.h"

#include <optional>

// One dictation, from the key press to its applied result. Everything that decides what may happen to this
// dictation's text travels with it through the flow, the transcription pipeline and the paste step, so
// nothing later has to read shared counters that a newer dictation may have changed meanwhile.
//
// Main thread only; shared by the flow and the pipeline for as long as either works on the dictation.
struct DictationContext {
    // Raised when the key goes up (AppState.dictationGeneration at that moment); 0 until then.
    qint64 generation = 0;
    // The application the user was in when the key went down.
    std::optional<DesktopApplication> target;
    // The mode an application rule chose, and the one a digit chose while recording.
    std::optional<DictationMode> appRuleMode;
    std::optional<DictationMode> modeOverride;
    // Fires when the dictation is cancelled, or let go before its recording started: the engine and the
    // language model stop, and its text is never pasted.
    CancellationToken token;
    // The session was asked to record. Until then a release or a cancel only ends the dictation here.
    bool recordingRequested = false;
    // What the engine and the mode made of the recording, for the history; none until both have answered.
    std::optional<PendingDictationHistoryEntry> history;
    // What the paste step did with the text; none while it has not run.
    std::optional<DictationInsertionStatus> insertion;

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
