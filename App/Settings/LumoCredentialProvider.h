#pragma once

#include "Intelligence/LLMProvider.h"
#include "SpeechToText/CredentialValidator.h"

#include <QList>
#include <QString>
#include <QUrl>

#include <optional>

// The holders of an API key.
enum class LumoCredentialProvider { elevenLabs, groq, openAI, anthropic, gemini };

// Everything the application knows about one holder of an API key. Every provider has one row in one table
// (LumoCredentialProvider.cpp), and every place that tells providers apart reads it: a new provider is a new
// row.
struct LumoCredentialProviderFacts {
    LumoCredentialProvider provider;
    // The case name ("openAI"), as error texts and log lines name the provider.
    QString caseName;
    // The name the windows show ("OpenAI").
    QString displayName;
    // The keyring account of the key ("openai.api-key").
    QString account;
    // The variable of the environment and the .env files that a key is taken from when the keyring holds
    // none ("OPENAI_API_KEY").
    QString environmentVariable;
    // Where the provider hands out keys, linked from the guide, and whether they cost nothing there.
    QUrl keyPage;
    bool freeKeys = false;
    // The same provider as the key check names it.
    CredentialValidator::Provider keyCheck;
    // The language-model provider whose requests carry the key; none where the key serves speech only.
    std::optional<LLMProvider::Case> languageModelProvider = std::nullopt;
};

namespace LumoCredentialProviders {
// Every provider, in the order the settings list them.
const QList<LumoCredentialProvider>& all();
const LumoCredentialProviderFacts& facts(LumoCredentialProvider provider);
// The keychain account of the provider's key, e.g. "groq.api-key".
QString account(LumoCredentialProvider provider);
} // namespace LumoCredentialProviders

// The holder of the key a language-model provider needs; none for endpoints, Ollama and the command-line
// tools.
std::optional<LumoCredentialProvider> credentialProvider(const LLMProvider& provider);
