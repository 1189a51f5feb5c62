#pragma once

#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoSpeechBackendChoice.h"
#include "Theme/KMTheme.h"

#include "Intelligence/CustomLLMEndpoint.h"
#include "Intelligence/LLMSelection.h"
#include "Intelligence/LumoCLITool.h"

#include <QCoreApplication>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <optional>

// The guide's rules for the cleanup model (the default language model): whether the chosen one can run now,
// whether the whole chain stays on this computer, and what the language-model step says about it. Plain
// functions of the guide's choices, so the step, the flow's Continue button and the recap agree.
class CleanupModelRules {
    Q_DECLARE_TR_FUNCTIONS(CleanupModelRules)
public:
    // What the readiness of a model depends on besides the model itself.
    struct Surroundings {
        QList<LumoCLITool> installedCLITools;
        // A key in the keyring, else in the environment or a .env file.
        std::function<bool(LumoCredentialProvider)> hasCredential;
        std::optional<bool> ollamaReachable;
        QList<CustomLLMEndpoint> customEndpoints;
    };

    // One line under the picker: a symbol, a text and its colour.
    struct Note {
        QString symbol;
        QString text;
        KMAdaptiveColor tint;
    };

    CleanupModelRules() = delete;

    // No model is always ready: modes that need one then insert the raw transcript.
    static bool aiReady(const std::optional<LLMSelection>& selection, const Surroundings& surroundings);
    // A local engine, and no text sent out: no model, the Raw mode, or a model that stays on this computer by
    // the privacy page's own rule (Ollama or an endpoint on the loopback interface; a command-line tool sends
    // the text to its vendor).
    static bool isFullyLocal(LumoSpeechBackendChoice engine, const QUuid& selectedModeID,
                             const std::optional<LLMSelection>& defaultLLM,
                             const QList<CustomLLMEndpoint>& customEndpoints);
    // A model outside the short recommended list (anything but Groq and Ollama).
    static bool currentLLMIsGated(const std::optional<LLMSelection>& defaultLLM);
    // Ollama's promise of privacy, or the missing key of a cloud model; nothing for the rest.
    static std::optional<Note> aiProviderNote(const std::optional<LLMSelection>& defaultLLM,
                                              const Surroundings& surroundings);
    static QString aiRecommendationFooter(std::optional<bool> ollamaReachable);
};
