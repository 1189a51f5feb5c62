#pragma once

#include "Settings/LumoCredentialProvider.h"

#include "Foundation/DiagnosticSink.h"
#include "Intelligence/LLMSelection.h"
#include "SpeechToText/SpeechToTextBackend.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The speech-to-text engine chosen in the settings. Stored by raw value (the case name); the stored names
// stay whatever the engine behind them is on this platform.
enum class LumoSpeechBackendChoice {
    elevenLabsScribe,
    groqWhisper,
    openAIRealtimeWhisper,
    openAIGPT4OTranscribe,
    openAIGPT4OMiniTranscribe20251215,
    localZizive,
    localWhisperKit,
};

// What an engine is built from: the API key of a cloud engine, the model of the on-device one, and where it
// writes its diagnostics.
struct LumoSpeechEngineInputs {
    QString apiKey;
    QString whisperKitModel;
    DiagnosticSink log;
};

// Everything the application says and does about one engine choice. Every choice has one row in one table
// (LumoSpeechBackendChoice.cpp), and every place that tells choices apart reads it: a new choice is a new
// row.
struct LumoSpeechEngine {
    LumoSpeechBackendChoice choice;
    QString rawValue;
    // The holder of the API key the engine needs; none for the engines that run on this computer.
    std::optional<LumoCredentialProvider> provider;
    bool runsLocally = false;
    // Texts, translated when asked for. Engine cards and the guide's recap (the cloud names are fixed; only
    // the local suffix is translated), the cards' latency, the privacy page's line on where the audio goes,
    // the guide's card title and subtitle, and the guide's setup step.
    QString (*shortTitle)();
    QString (*latencyHint)();
    QString (*processingTitle)();
    QString (*guideTitle)();
    QString (*onboardingSubtitle)();
    QString (*setupTitle)();
    QString (*setupExplanation)();
    // The symbol of the engine's cards.
    QString symbol;
    // The language model the engine's key also serves, which the guide offers with it; none when there is
    // none.
    std::optional<LLMSelection> (*companionLanguageModel)();
    // For a cloud engine: the status while its key is missing, the start of the log line of a failed set-up,
    // and the name the ready line gives it (empty: the engine's own display name).
    QString (*missingKeyStatus)();
    QString setupFailurePrefix;
    QString readyLogName;
    // What a built engine depends on besides the key (addresses, model, runtime): equal values and an equal
    // key make an equal engine, so a configuration that changed nothing keeps the running one.
    QStringList (*identity)(const LumoSpeechEngineInputs& inputs);
    SharedSpeechToTextBackend (*build)(const LumoSpeechEngineInputs& inputs);
};

const QList<LumoSpeechBackendChoice>& allSpeechBackendChoices();
const LumoSpeechEngine& speechEngine(LumoSpeechBackendChoice choice);

QString rawValue(LumoSpeechBackendChoice choice);
std::optional<LumoSpeechBackendChoice> speechBackendChoiceFromRaw(const QString& raw);

// True for the two engines that run on this computer.
bool isLocal(LumoSpeechBackendChoice choice);
// The holder of the API key the engine needs; none for the two local engines.
std::optional<LumoCredentialProvider> credentialProvider(LumoSpeechBackendChoice choice);
// Engine cards and the onboarding recap. The cloud names are fixed; only the local suffix is translated.
QString shortTitle(LumoSpeechBackendChoice choice);
QString latencyHint(LumoSpeechBackendChoice choice);
// The privacy page's line on where the audio is processed.
QString processingTitle(LumoSpeechBackendChoice choice);
QString onboardingSubtitle(LumoSpeechBackendChoice choice);

// The display label of an on-device model id; an id without a label is shown as it is.
QString whisperKitModelLabel(const QString& modelID);
