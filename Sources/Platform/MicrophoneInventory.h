#pragma once

#include <QString>

// The default input device as the sound server reports it. Linux has no microphone permission: a microphone
// counts as "authorized" when the server offers an input source that is not the monitor of an output, as
// "denied" when the server said it has none or could not be reached, and as "unknown" when the server took
// longer than the wait to answer (a busy machine): then only recording itself can tell.
struct MicrophoneStatus {
    // The source's description, or none when there is no usable input source.
    QString name;
    bool available = false;
    // The server did not answer within the wait; `available` is false and `problem` says so.
    bool unanswered = false;
    // Why no microphone is available; empty when one is.
    QString problem;

    // "authorized", "denied" or "unknown", the values the rest of the application compares with.
    QString permission() const;
};

namespace MicrophoneInventory {
// Asks the sound server once, waiting at most about a second for an answer. Never fails.
MicrophoneStatus defaultInput();
} // namespace MicrophoneInventory
