#pragma once

#include <QList>
#include <QStringList>

// What an engine can do. The application core reads supportsStreamingTranscription and runsLocally to choose
// its time-outs; the other fields are descriptive.
// Engines spell it with designated initialisers that name every field, never positional booleans.
struct SpeechToTextBackendCapabilities {
    bool supportsFileTranscription = false;
    bool supportsStreamingTranscription = false;
    bool supportsLanguageHints = false;
    bool supportsTimestamps = false;
    bool runsLocally = false;
    bool requiresNetwork = false;
    QStringList requiredCredentialKeys; // environment variables that hold the API key
    QList<qint64> supportedSampleRates; // Hz, for PCM input; empty for file-only engines

    bool operator==(const SpeechToTextBackendCapabilities&) const = default;
};
