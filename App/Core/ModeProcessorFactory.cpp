#include "Core/ModeProcessorFactory.h"

#include "Core/LLMConfigurationError.h"
#include "Settings/ApiRoots.h"

#include "EnvLoader.h"
#include "Foundation/LumoError.h"
#include "Foundation/UrlPath.h"
#include "Intelligence/AnthropicChatClient.h"
#include "Intelligence/CLIChatClient.h"
#include "Intelligence/OpenAICompatibleChatClient.h"

namespace {
HTTPTransport transport()
{
    return timeoutHTTPTransport(ModeProcessorFactory::requestTimeout, ModeProcessorFactory::resourceTimeout);
}

std::shared_ptr<const ChatClient> compatibleClient(QString id, QUrl baseURL, std::optional<QString> key,
                                                   const QString& model)
{
    return std::make_shared<OpenAICompatibleChatClient>(std::move(id), std::move(baseURL), std::move(key),
                                                        model, ModeProcessorFactory::maxTokens,
                                                        ModeProcessorFactory::temperature, transport());
}

std::shared_ptr<const ChatClient> customClient(const LumoKeychainCredentialStore& store,
                                               const QList<CustomLLMEndpoint>& endpoints,
                                               const QUuid& endpointID, const QString& model)
{
    const auto endpoint =
        std::find_if(endpoints.cbegin(), endpoints.cend(),
                     [&](const CustomLLMEndpoint& candidate) { return candidate.id == endpointID; });
    if (endpoint == endpoints.cend()) {
        throw LLMConfigurationError::unknownCustomEndpoint();
    }
    const std::optional<QUrl> baseURL = endpoint->baseURL();
    if (!baseURL) {
        throw LLMConfigurationError::unknownCustomEndpoint();
    }
    std::optional<QString> key;
    if (endpoint->requiresAPIKey) {
        // No stored key sends no authorisation; the server may not need one after all.
        key = store.credential(LumoKeychainCredentialStore::customEndpointAccount(endpoint->id));
    }
    return compatibleClient(endpoint->name, *baseURL, std::move(key), model);
}
} // namespace

DictationModeProcessor
ModeProcessorFactory::makeModeProcessor(const LumoAppSettings& settings,
                                        const LumoKeychainCredentialStore& credentialStore)
{
    return DictationModeProcessor(settings.defaultLLM,
                                  chatClientFactory(credentialStore, settings.customEndpoints));
}

ChatClientFactory ModeProcessorFactory::chatClientFactory(LumoKeychainCredentialStore credentialStore,
                                                          QList<CustomLLMEndpoint> customEndpoints)
{
    return [store = std::move(credentialStore), endpoints = std::move(customEndpoints)](
               const LLMSelection& selection) -> std::shared_ptr<const ChatClient> {
        const LLMProvider& provider = selection.provider;
        switch (provider.kind()) {
        case LLMProvider::Case::custom:
            return customClient(store, endpoints, provider.endpointID(), selection.model);
        case LLMProvider::Case::openAI:
            return compatibleClient(QStringLiteral("openai"),
                                    appendingPath(ApiRoots::openAI(), QStringLiteral("v1")),
                                    resolveLLMKey(store, LumoCredentialProvider::openAI), selection.model);
        case LLMProvider::Case::groq:
            return compatibleClient(QStringLiteral("groq"),
                                    appendingPath(ApiRoots::groq(), QStringLiteral("openai/v1")),
                                    resolveLLMKey(store, LumoCredentialProvider::groq), selection.model);
        case LLMProvider::Case::gemini:
            return compatibleClient(QStringLiteral("gemini"),
                                    appendingPath(ApiRoots::gemini(), QStringLiteral("v1beta/openai")),
                                    resolveLLMKey(store, LumoCredentialProvider::gemini), selection.model);
        case LLMProvider::Case::anthropic:
            return std::make_shared<AnthropicChatClient>(
                QStringLiteral("anthropic"), ApiRoots::anthropic(),
                resolveLLMKey(store, LumoCredentialProvider::anthropic), selection.model, maxTokens,
                temperature, transport());
        case LLMProvider::Case::ollama:
            // The local server needs no key; whether it answers is the readiness test's business.
            return compatibleClient(QStringLiteral("ollama"), *provider.defaultBaseURL(), std::nullopt,
                                    selection.model);
        case LLMProvider::Case::claudeCLI:
        case LLMProvider::Case::codexCLI:
        case LLMProvider::Case::geminiCLI:
            return std::make_shared<CLIChatClient>(*provider.cliTool(), selection.model);
        }
        Q_UNREACHABLE();
        return {};
    };
}

QString ModeProcessorFactory::resolveLLMKey(const LumoKeychainCredentialStore& credentialStore,
                                            LumoCredentialProvider provider)
{
    try {
        const std::optional<QString> stored = credentialStore.credential(provider);
        if (stored && !stored->isEmpty()) {
            return *stored;
        }
    } catch (const LumoError&) {
        // A keyring that does not answer leaves the environment to ask.
    }
    try {
        return EnvLoader::resolveForApp(LumoCredentialProviders::facts(provider).environmentVariable);
    } catch (const LumoError&) {
        throw LLMConfigurationError::missingAPIKey(LumoCredentialProviders::facts(provider).caseName);
    }
}
