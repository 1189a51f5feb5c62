#pragma once

#include "Intelligence/DictationModeProcessor.h"
#include "TranscriptionResult.h"

#include <QString>

#include <optional>

// A finished dictation waiting to learn whether its text reached the cursor: what the engine and the mode
// made of it. The transcription pipeline puts it on the dictation's context, and the flow hands it to the
// history once the paste step has said what it did.
struct PendingDictationHistoryEntry {
    TranscriptionResult rawResult;
    DictationModeOutcome outcome;
    // The mode's display title when the dictation ran through it.
    QString modeName;
    // The displayed name of the application the dictation was meant for.
    std::optional<QString> targetAppName;
    // None for automatic language detection.
    std::optional<QString> requestedLanguage;
};
