#include "Core/ModeReadiness.h"

#include "Core/AppState.h"
#include "Core/CredentialLookup.h"
#include "Settings/CredentialPresence.h"
#include "Settings/LumoKeychainCredentialStore.h"

#include "Intelligence/CLIChatClient.h"

ModeReadiness::ModeReadiness(const AppState& state, LumoKeychainCredentialStore& credentialStore)
    : m_state(state)
    , m_credentialStore(credentialStore)
{
}

bool ModeReadiness::isModeReady(const DictationMode& mode) const
{
    if (mode.behavior == DictationMode::Behavior::insertRaw) {
        return true;
    }
    const std::optional<LLMSelection> selection = mode.llm ? mode.llm : m_state.settings().defaultLLM;
    if (!selection) {
        return false;
    }
    const LLMProvider& provider = selection->provider;
    switch (provider.kind()) {
    case LLMProvider::Case::openAI:
        return hasLLMKey(LumoCredentialProvider::openAI);
    case LLMProvider::Case::groq:
        return hasLLMKey(LumoCredentialProvider::groq);
    case LLMProvider::Case::anthropic:
        return hasLLMKey(LumoCredentialProvider::anthropic);
    case LLMProvider::Case::gemini:
        return hasLLMKey(LumoCredentialProvider::gemini);
    case LLMProvider::Case::ollama:
        // Unknown until the first probe has finished, and that counts as ready.
        return m_state.ollamaReachable().value_or(true);
    case LLMProvider::Case::custom: {
        const QList<CustomLLMEndpoint>& endpoints = m_state.settings().customEndpoints;
        return std::any_of(endpoints.cbegin(), endpoints.cend(), [&](const CustomLLMEndpoint& endpoint) {
            return endpoint.id == provider.endpointID();
        });
    }
    case LLMProvider::Case::claudeCLI:
    case LLMProvider::Case::codexCLI:
    case LLMProvider::Case::geminiCLI:
        return CLIChatClient::detectInstalledTools().contains(*provider.cliTool());
    }
    return false;
}

bool ModeReadiness::hasLLMKey(LumoCredentialProvider provider) const
{
    return CredentialLookup::isAvailable(m_credentialStore.hasCredential(provider), provider);
}

QCoro::Task<void> ModeReadiness::refreshKeyPresence()
{
    QStringList accounts;
    for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
        accounts.append(LumoCredentialProviders::account(provider));
    }
    return CredentialPresence::instance().refresh(m_credentialStore.service(), std::move(accounts));
}
