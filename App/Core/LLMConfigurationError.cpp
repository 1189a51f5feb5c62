#include "Core/LLMConfigurationError.h"

LLMConfigurationError::LLMConfigurationError(Kind kind, QString provider, KeyringError::Kind why)
    : m_kind(kind)
    , m_provider(std::move(provider))
    , m_why(why)
{
}

LLMConfigurationError LLMConfigurationError::missingAPIKey(QString provider)
{
    return LLMConfigurationError(Kind::missingAPIKey, std::move(provider));
}

LLMConfigurationError LLMConfigurationError::keyringUnreachable(QString provider, KeyringError::Kind why)
{
    return LLMConfigurationError(Kind::keyringUnreachable, std::move(provider), why);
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
    case Kind::keyringUnreachable:
        return m_why == KeyringError::Kind::noSessionBus
                   ? QStringLiteral("There is no session bus, so the API key for LLM provider '%1' cannot be "
                                    "read from the keyring.")
                         .arg(m_provider)
                   : QStringLiteral("The keyring is not answering, so the API key for LLM provider '%1' "
                                    "cannot be read.")
                         .arg(m_provider);
    case Kind::unknownCustomEndpoint:
        return QStringLiteral("The custom LLM endpoint for this mode no longer exists.");
    }
    return {};
}
