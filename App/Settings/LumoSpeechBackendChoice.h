#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoSettingsSection.h"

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

// How an engine is made ready, and so where the settings and the guide set it up.
enum class LumoEngineSetup {
    // A cloud engine: the API key of its provider, entered on the engine page.
    apiKey,
    // Zizive: a runtime and a model installed once from a terminal, checked on the Advanced page.
    ziziveRuntime,
    // The on-device engine: a model downloaded on the engine page and prepared before its first dictation.
    onDeviceModel,
};

// The grid of the engine page that shows the engine's card.
enum class LumoEngineTier { recommended, advanced };

// Everything the application says and does about one engine choice. Every choice has one row in one table
// (LumoSpeechBackendChoice.cpp), and every place that tells choices apart reads it: a new choice is a new
// row. The rows are written with designated initialisers: a field is named where it is given, and one
// without a default here must be given (the compiler warns of a row that leaves it out).
struct LumoSpeechEngine {
    LumoSpeechBackendChoice choice;
    QString rawValue;
    LumoEngineSetup setup;
    // The holder of the API key the engine needs: present exactly for an engine set up by its key.
    std::optional<LumoCredentialProvider> provider = std::nullopt;
    LumoEngineTier tier;
    // Whether the engine takes the microphone profile and the speed/accuracy trade-off of a realtime session.
    bool takesRealtimeOptions = false;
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
    // none, and the guide then asks for a model of its own.
    std::optional<LLMSelection> (*companionLanguageModel)();
    // For a cloud engine: the status while its key is missing, the start of the log line of a failed set-up,
    // and the name the ready line gives it (empty: the engine's own display name).
    QString (*missingKeyStatus)() = nullptr;
    QString setupFailurePrefix = {};
    QString readyLogName = {};
    // What a built engine depends on besides the key (addresses, model, runtime): equal values and an equal
    // key make an equal engine, so a configuration that changed nothing keeps the running one.
    QStringList (*identity)(const LumoSpeechEngineInputs& inputs);
    SharedSpeechToTextBackend (*build)(const LumoSpeechEngineInputs& inputs);
};

// Every choice, in the order the engine page shows them.
const QList<LumoSpeechBackendChoice>& allSpeechBackendChoices();
const LumoSpeechEngine& speechEngine(LumoSpeechBackendChoice choice);

QString rawValue(LumoSpeechBackendChoice choice);
std::optional<LumoSpeechBackendChoice> speechBackendChoiceFromRaw(const QString& raw);

// True for the engines that run on this computer: those that need no key.
bool isLocal(LumoSpeechBackendChoice choice);
// Whether the engine's key also serves a language model that the guide offers with it.
bool hasCompanionLanguageModel(LumoSpeechBackendChoice choice);
// The holder of the API key the engine needs; none for the local engines.
std::optional<LumoCredentialProvider> credentialProvider(LumoSpeechBackendChoice choice);
// The settings page on which the engine is made ready: the Advanced page for Zizive's runtime, the engine
// page for a key or the on-device model.
LumoSettingsSection setupSection(LumoSpeechBackendChoice choice);
// Engine cards and the onboarding recap. The cloud names are fixed; only the local suffix is translated.
QString shortTitle(LumoSpeechBackendChoice choice);
QString latencyHint(LumoSpeechBackendChoice choice);
// The privacy page's line on where the audio is processed.
QString processingTitle(LumoSpeechBackendChoice choice);
QString onboardingSubtitle(LumoSpeechBackendChoice choice);

// The display label of an on-device model id; an id without a label is shown as it is.
QString whisperKitModelLabel(const QString& modelID);
