#include "Core/LLMConfigurationError.h"

LLMConfigurationError::LLMConfigurationError(Kind kind, QString provider)
    : m_kind(kind)
    , m_provider(std::move(provider))
{
}

LLMConfigurationError LLMConfigurationError::missingAPIKey(QString provider)
{
    return LLMConfigurationError(Kind::missingAPIKey, std::move(provider));
}

LLMConfigurationError LLMConfigurationError::unknownCustomEndpoint()
{
    return LLMConfigurationError(Kind::unknownCustomEndpoint, {});
}

QString LLMConfigurationError::description() const
{
    switch (m_kind) {
    case Kind::missingAPIKey:
        return QStringLiteral("Missing API key for LLM provider '%1'. Add it in Settings → Intelligence.")
            .arg(m_provider);
    case Kind::unknownCustomEndpoint:
        return QStringLiteral("The custom LLM endpoint for this mode no longer exists.");
    }
    return {};
}
