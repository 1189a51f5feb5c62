#include "Core/CredentialLookup.h"

#include "Settings/LumoKeychainCredentialStore.h"

#include "EnvLoader.h"

QString CredentialLookup::environmentVariable(LumoCredentialProvider provider)
{
    switch (provider) {
    case LumoCredentialProvider::elevenLabs:
        return QStringLiteral("ELEVENLABS_API_KEY");
    case LumoCredentialProvider::groq:
        return QStringLiteral("GROQ_API_KEY");
    case LumoCredentialProvider::openAI:
        return QStringLiteral("OPENAI_API_KEY");
    case LumoCredentialProvider::anthropic:
        return QStringLiteral("ANTHROPIC_API_KEY");
    case LumoCredentialProvider::gemini:
        return QStringLiteral("GEMINI_API_KEY");
    }
    Q_UNREACHABLE();
    return {};
}

QString CredentialLookup::caseName(LumoCredentialProvider provider)
{
    switch (provider) {
    case LumoCredentialProvider::elevenLabs:
        return QStringLiteral("elevenLabs");
    case LumoCredentialProvider::groq:
        return QStringLiteral("groq");
    case LumoCredentialProvider::openAI:
        return QStringLiteral("openAI");
    case LumoCredentialProvider::anthropic:
        return QStringLiteral("anthropic");
    case LumoCredentialProvider::gemini:
        return QStringLiteral("gemini");
    }
    Q_UNREACHABLE();
    return {};
}

QString CredentialLookup::engineKey(const LumoKeychainCredentialStore& store, LumoCredentialProvider provider)
{
    const std::optional<QString> stored = store.credential(provider);
    if (stored && !stored->isEmpty()) {
        return *stored;
    }
    return EnvLoader::resolveForApp(environmentVariable(provider));
}
