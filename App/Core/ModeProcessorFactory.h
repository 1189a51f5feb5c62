#pragma once

#include "Settings/LumoAppSettings.h"
#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoKeychainCredentialStore.h"

#include "Intelligence/CustomLLMEndpoint.h"
#include "Intelligence/DictationModeProcessor.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QString>

// How a dictation gets its language model: one mode processor per dictation, with a factory that turns any
// model selection into a ready chat client. The factory captures the keyring store and the custom endpoints
// as they were when the processor was made and reads nothing else, so a settings change during a dictation
// does not reach into it. It reads the keyring each time it builds a client, off the main thread, so a key
// changed outside Lumo counts from the next dictation. Build and await on the main thread (the HTTP
// transports are made there).
namespace ModeProcessorFactory {
inline constexpr int maxTokens = 4096;
inline constexpr double temperature = 0.3;
// Seconds a chat request may wait for more data, and may last in all.
inline constexpr double requestTimeout = 25;
inline constexpr double resourceTimeout = 60;

DictationModeProcessor makeModeProcessor(const LumoAppSettings& settings,
                                         const LumoKeychainCredentialStore& credentialStore);

// Fails (throws) with LLMConfigurationError, or with the keyring's error for a custom endpoint's key.
ChatClientFactory chatClientFactory(LumoKeychainCredentialStore credentialStore,
                                    QList<CustomLLMEndpoint> customEndpoints);

// The provider's key as CredentialLookup finds it. When there is none, a keyring that could not be reached
// is said as such (LLMConfigurationError::keyringUnreachable), anything else as a missing key
// (missingAPIKey).
[[nodiscard]] QCoro::Task<QString> resolveLLMKey(LumoKeychainCredentialStore credentialStore,
                                                 LumoCredentialProvider provider);
} // namespace ModeProcessorFactory
