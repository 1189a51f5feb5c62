#pragma once

#include <QString>

// The default input device as the sound server reports it. Linux has no microphone permission: a microphone
// counts as "authorized" when the server offers an input source that is not the monitor of an output, and as
// "denied" otherwise, with a text that says why.
struct MicrophoneStatus {
    // The source's description, or none when there is no usable input source.
    QString name;
    bool available = false;
    // Why no microphone is available; empty when one is.
    QString problem;

    // "authorized" or "denied", the values the rest of the application compares with.
    QString permission() const;
};

namespace MicrophoneInventory {
// Asks the sound server once, waiting at most about a second for an answer. Never fails.
MicrophoneStatus defaultInput();
} // namespace MicrophoneInventory
