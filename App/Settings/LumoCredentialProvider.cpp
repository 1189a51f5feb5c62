#include "Settings/LumoCredentialProvider.h"

#include "Intelligence/LLMProvider.h"

namespace LumoCredentialProviders {

const QList<LumoCredentialProvider>& all()
{
    static const QList<LumoCredentialProvider> providers{
        LumoCredentialProvider::elevenLabs, LumoCredentialProvider::groq, LumoCredentialProvider::openAI,
        LumoCredentialProvider::anthropic, LumoCredentialProvider::gemini};
    return providers;
}

QString account(LumoCredentialProvider provider)
{
    switch (provider) {
    case LumoCredentialProvider::elevenLabs:
        return QStringLiteral("elevenlabs.api-key");
    case LumoCredentialProvider::groq:
        return QStringLiteral("groq.api-key");
    case LumoCredentialProvider::openAI:
        return QStringLiteral("openai.api-key");
    case LumoCredentialProvider::anthropic:
        return QStringLiteral("anthropic.api-key");
    case LumoCredentialProvider::gemini:
        return QStringLiteral("gemini.api-key");
    }
    Q_UNREACHABLE();
}

} // namespace LumoCredentialProviders

std::optional<LumoCredentialProvider> credentialProvider(const LLMProvider& provider)
{
    switch (provider.kind()) {
    case LLMProvider::Case::openAI:
        return LumoCredentialProvider::openAI;
    case LLMProvider::Case::groq:
        return LumoCredentialProvider::groq;
    case LLMProvider::Case::anthropic:
        return LumoCredentialProvider::anthropic;
    case LLMProvider::Case::gemini:
        return LumoCredentialProvider::gemini;
    case LLMProvider::Case::ollama:
    case LLMProvider::Case::custom:
    case LLMProvider::Case::claudeCLI:
    case LLMProvider::Case::codexCLI:
    case LLMProvider::Case::geminiCLI:
        return std::nullopt;
    }
    Q_UNREACHABLE();
}
