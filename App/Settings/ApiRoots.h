#pragma once

#include "SpeechToText/CredentialValidator.h"

#include <QUrl>

// The origins (scheme, host, port) of the providers' public APIs; each caller appends its own path. A build
// configured for tests (LUMO_TEST_HOOKS) lets LUMO_<PROVIDER>_API_ROOT point one at a loopback server; a
// release build never reads those variables, because an override would send the user's key there.
namespace ApiRoots {
QUrl groq();
QUrl openAI();
QUrl elevenLabs();
QUrl anthropic();
QUrl gemini();

// Where API keys are checked: the roots above, with the checker's own time limits.
CredentialValidator::Endpoints keyCheckEndpoints();

// The same origin for a realtime socket: "https" becomes "wss" and "http" becomes "ws".
QUrl socketOrigin(const QUrl& origin);
} // namespace ApiRoots
