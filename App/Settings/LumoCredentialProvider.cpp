#include "Settings/LumoCredentialProvider.h"

#include <algorithm>

namespace {
using P = LumoCredentialProvider;
using Case = LLMProvider::Case;
using KeyCheck = CredentialValidator::Provider;

// The rows stand in the order the settings list the providers.
const QList<LumoCredentialProviderFacts>& table()
{
    static const QList<LumoCredentialProviderFacts> rows{
        {
            .provider = P::elevenLabs,
            .caseName = QStringLiteral("elevenLabs"),
            .displayName = QStringLiteral("ElevenLabs"),
            .account = QStringLiteral("elevenlabs.api-key"),
            .environmentVariable = QStringLiteral("ELEVENLABS_API_KEY"),
            .keyPage = QUrl(QStringLiteral("https://elevenlabs.io/app/settings/api-keys")),
            .keyCheck = KeyCheck::elevenLabs,
        },
        {
            .provider = P::groq,
            .caseName = QStringLiteral("groq"),
            .displayName = QStringLiteral("Groq"),
            .account = QStringLiteral("groq.api-key"),
            .environmentVariable = QStringLiteral("GROQ_API_KEY"),
            .keyPage = QUrl(QStringLiteral("https://console.groq.com/keys")),
            .freeKeys = true,
            .keyCheck = KeyCheck::groq,
            .languageModelProvider = Case::groq,
        },
        {
            .provider = P::openAI,
            .caseName = QStringLiteral("openAI"),
            .displayName = QStringLiteral("OpenAI"),
            .account = QStringLiteral("openai.api-key"),
            .environmentVariable = QStringLiteral("OPENAI_API_KEY"),
            .keyPage = QUrl(QStringLiteral("https://platform.openai.com/api-keys")),
            .keyCheck = KeyCheck::openAI,
            .languageModelProvider = Case::openAI,
        },
        {
            .provider = P::anthropic,
            .caseName = QStringLiteral("anthropic"),
            .displayName = QStringLiteral("Anthropic"),
            .account = QStringLiteral("anthropic.api-key"),
            .environmentVariable = QStringLiteral("ANTHROPIC_API_KEY"),
            .keyPage = QUrl(QStringLiteral("https://console.anthropic.com/settings/keys")),
            .keyCheck = KeyCheck::anthropic,
            .languageModelProvider = Case::anthropic,
        },
        {
            .provider = P::gemini,
            .caseName = QStringLiteral("gemini"),
            .displayName = QStringLiteral("Gemini"),
            .account = QStringLiteral("gemini.api-key"),
            .environmentVariable = QStringLiteral("GEMINI_API_KEY"),
            .keyPage = QUrl(QStringLiteral("https://aistudio.google.com/app/apikey")),
            .keyCheck = KeyCheck::gemini,
            .languageModelProvider = Case::gemini,
        },
    };
    return rows;
}
} // namespace

namespace LumoCredentialProviders {

const QList<LumoCredentialProvider>& all()
{
    static const QList<LumoCredentialProvider> providers = [] {
        QList<LumoCredentialProvider> list;
        for (const LumoCredentialProviderFacts& row : table()) {
            list.append(row.provider);
        }
        return list;
    }();
    return providers;
}

const LumoCredentialProviderFacts& facts(LumoCredentialProvider provider)
{
    const QList<LumoCredentialProviderFacts>& rows = table();
    const auto row = std::ranges::find(rows, provider, &LumoCredentialProviderFacts::provider);
    Q_ASSERT(row != rows.cend());
    return *row;
}

QString account(LumoCredentialProvider provider)
{
    return facts(provider).account;
}

} // namespace LumoCredentialProviders

std::optional<LumoCredentialProvider> credentialProvider(const LLMProvider& provider)
{
    const QList<LumoCredentialProviderFacts>& rows = table();
    const auto row = std::ranges::find(rows, std::optional(provider.kind()),
                                       &LumoCredentialProviderFacts::languageModelProvider);
    return row == rows.cend() ? std::nullopt : std::optional(row->provider);
}
