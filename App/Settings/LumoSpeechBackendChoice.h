#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoSettingsSection.h"

#include <QList>
#include <QString>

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

const QList<LumoSpeechBackendChoice>& allSpeechBackendChoices();
QString rawValue(LumoSpeechBackendChoice choice);
std::optional<LumoSpeechBackendChoice> speechBackendChoiceFromRaw(const QString& raw);

// True for the two engines that run on this computer.
bool isLocal(LumoSpeechBackendChoice choice);
// The holder of the API key the engine needs; none for the two local engines.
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
