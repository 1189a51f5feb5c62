#include "Onboarding/Steps/CleanupModelRules.h"

#include "DisplayTexts.h"
#include "LinuxWording.h"
#include "Settings/FullyLocalChain.h"

#include "Intelligence/DictationMode.h"

bool CleanupModelRules::aiReady(const std::optional<LLMSelection>& selection,
                                const Surroundings& surroundings)
{
    if (!selection) {
        return true;
    }
    const LLMProvider& provider = selection->provider;
    if (const std::optional<LumoCLITool> tool = provider.cliTool()) {
        return surroundings.installedCLITools.contains(*tool);
    }
    if (const std::optional<LumoCredentialProvider> holder = credentialProvider(provider)) {
        return surroundings.hasCredential(*holder);
    }
    if (provider.kind() == LLMProvider::Case::ollama) {
        // Before the first probe has answered, Ollama gets the benefit of the doubt.
        return surroundings.ollamaReachable.value_or(true);
    }
    return std::ranges::any_of(surroundings.customEndpoints, [&provider](const CustomLLMEndpoint& endpoint) {
        return endpoint.id == provider.endpointID();
    });
}

bool CleanupModelRules::isFullyLocal(LumoSpeechBackendChoice engine, const QUuid& selectedModeID,
                                     const std::optional<LLMSelection>& defaultLLM,
                                     const QList<CustomLLMEndpoint>& customEndpoints)
{
    if (!isLocal(engine)) {
        return false;
    }
    return !defaultLLM || selectedModeID == DictationMode::rawModeID() ||
           FullyLocalChain::staysLocal(*defaultLLM, customEndpoints);
}

bool CleanupModelRules::currentLLMIsGated(const std::optional<LLMSelection>& defaultLLM)
{
    return defaultLLM && defaultLLM->provider.kind() != LLMProvider::Case::groq &&
           defaultLLM->provider.kind() != LLMProvider::Case::ollama;
}

std::optional<CleanupModelRules::Note>
CleanupModelRules::aiProviderNote(const std::optional<LLMSelection>& defaultLLM,
                                  const Surroundings& surroundings)
{
    if (!defaultLLM) {
        return std::nullopt;
    }
    const LLMProvider& provider = defaultLLM->provider;
    if (provider.kind() == LLMProvider::Case::ollama) {
        return Note{QStringLiteral("lock.fill"), LinuxWording::ollamaStaysPrivate(), KMTheme::systemGreen};
    }
    // A command-line tool needs no note of the step's own: the picker's note under it says that no key is
    // needed.
    if (!credentialProvider(provider) || aiReady(defaultLLM, surroundings)) {
        return std::nullopt;
    }
    //: Note under a cloud model whose key is missing; %1 is the provider's name
    return Note{QStringLiteral("key.horizontal"),
                tr("Add a %1 key to use this — or pick Skip.").arg(DisplayTexts::displayTitle(provider)),
                KMTheme::stateError};
}

QString CleanupModelRules::aiRecommendationFooter(std::optional<bool> ollamaReachable)
{
    if (ollamaReachable.value_or(false)) {
        //: Footer of the guide's cleanup-model section while a local Ollama server answers
        return tr("Ollama is reachable — recommended for a fully private setup. Groq is free if you'd rather "
                  "use a key.");
    }
    return LinuxWording::groqOrPrivateOllama();
}
