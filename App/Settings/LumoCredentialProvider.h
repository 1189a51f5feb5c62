#pragma once

#include <QList>
#include <QString>

#include <optional>

class LLMProvider;

// The holders of an API key, in the order the settings list them.
enum class LumoCredentialProvider { elevenLabs, groq, openAI, anthropic, gemini };

namespace LumoCredentialProviders {
const QList<LumoCredentialProvider>& all();
// The keychain account of the provider's key, e.g. "groq.api-key".
QString account(LumoCredentialProvider provider);
} // namespace LumoCredentialProviders

// The holder of the key a language-model provider needs; none for endpoints, Ollama and the command-line
// tools.
std::optional<LumoCredentialProvider> credentialProvider(const LLMProvider& provider);
