#include "Settings/LumoCredentialProvider.h"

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
