#include "Core/ModeProcessorFactory.h"

#include "Core/CredentialLookup.h"
#include "Core/LLMConfigurationError.h"
#include "Settings/ApiRoots.h"
#include "Settings/LumoKeychainError.h"

#include "EnvLoader.h"
#include "Foundation/LumoError.h"
#include "Foundation/UrlPath.h"
#include "Intelligence/AnthropicChatClient.h"
#include "Intelligence/CLIChatClient.h"
#include "Intelligence/OpenAICompatibleChatClient.h"

namespace {
using SharedChatClient = std::shared_ptr<const ChatClient>;

HTTPTransport transport()
{
    return timeoutHTTPTransport(ModeProcessorFactory::requestTimeout, ModeProcessorFactory::resourceTimeout);
}

SharedChatClient compatibleClient(QString id, QUrl baseURL, std::optional<QString> key, const QString& model)
{
    return std::make_shared<OpenAICompatibleChatClient>(std::move(id), std::move(baseURL), std::move(key),
                                                        model, ModeProcessorFactory::maxTokens,
                                                        ModeProcessorFactory::temperature, transport());
}

QCoro::Task<SharedChatClient> customClient(LumoKeychainCredentialStore store,
                                           QList<CustomLLMEndpoint> endpoints, QUuid endpointID,
                                           QString model)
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
        key = co_await store.readCredential(LumoKeychainCredentialStore::customEndpointAccount(endpoint->id));
    }
    co_return compatibleClient(endpoint->name, *baseURL, std::move(key), model);
}

// The key lookup's failure in the words of a language model that cannot be set up.
QString languageModelKey(const CredentialLookup::Stored& stored, LumoCredentialProvider provider)
{
    const QString& name = LumoCredentialProviders::facts(provider).caseName;
    try {
        return CredentialLookup::key(stored, provider);
    } catch (const LumoKeychainError& error) {
        if (error.kind() == KeyringError::Kind::failed) {
            throw LLMConfigurationError::missingAPIKey(name);
        }
        throw LLMConfigurationError::keyringUnreachable(name, error.kind());
    } catch (const EnvError&) {
        throw LLMConfigurationError::missingAPIKey(name);
    }
}

// The cloud providers' clients, given their key.
SharedChatClient cloudClient(LLMProvider::Case provider, QString key, const QString& model)
{
    switch (provider) {
    case LLMProvider::Case::openAI:
        return compatibleClient(QStringLiteral("openai"),
                                appendingPath(ApiRoots::openAI(), QStringLiteral("v1")), std::move(key),
                                model);
    case LLMProvider::Case::groq:
        return compatibleClient(QStringLiteral("groq"),
                                appendingPath(ApiRoots::groq(), QStringLiteral("openai/v1")), std::move(key),
                                model);
    case LLMProvider::Case::gemini:
        return compatibleClient(QStringLiteral("gemini"),
                                appendingPath(ApiRoots::gemini(), QStringLiteral("v1beta/openai")),
                                std::move(key), model);
    case LLMProvider::Case::anthropic:
        return std::make_shared<AnthropicChatClient>(QStringLiteral("anthropic"), ApiRoots::anthropic(),
                                                     std::move(key), model, ModeProcessorFactory::maxTokens,
                                                     ModeProcessorFactory::temperature, transport());
    case LLMProvider::Case::ollama:
    case LLMProvider::Case::custom:
    case LLMProvider::Case::claudeCLI:
    case LLMProvider::Case::codexCLI:
    case LLMProvider::Case::geminiCLI:
        break;
    }
    Q_UNREACHABLE();
    return {};
}

QCoro::Task<SharedChatClient> makeClient(LumoKeychainCredentialStore store,
                                         QList<CustomLLMEndpoint> endpoints, LLMSelection selection)
{
    const LLMProvider& provider = selection.provider;
    if (provider.kind() == LLMProvider::Case::custom) {
        co_return co_await customClient(std::move(store), std::move(endpoints), provider.endpointID(),
                                        selection.model);
    }
    if (const std::optional<LumoCredentialProvider> keyHolder = credentialProvider(provider)) {
        QString key = co_await ModeProcessorFactory::resolveLLMKey(std::move(store), *keyHolder);
        co_return cloudClient(provider.kind(), std::move(key), selection.model);
    }
    if (provider.kind() == LLMProvider::Case::ollama) {
        // The local server needs no key; whether it answers is the readiness test's business.
        co_return compatibleClient(QStringLiteral("ollama"), *provider.defaultBaseURL(), std::nullopt,
                                   selection.model);
    }
    co_return std::make_shared<CLIChatClient>(*provider.cliTool(), selection.model);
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
               LLMSelection selection) { return makeClient(store, endpoints, std::move(selection)); };
}

QCoro::Task<QString> ModeProcessorFactory::resolveLLMKey(LumoKeychainCredentialStore credentialStore,
                                                         LumoCredentialProvider provider)
{
    const CredentialLookup::Stored stored =
        co_await CredentialLookup::readStored(std::move(credentialStore), provider);
    co_return languageModelKey(stored, provider);
}
