#pragma once

#include "Settings/LumoAppSettings.h"

#include <QUrl>

// Whether a dictation with these settings keeps everything on this computer: the audio goes to a local
// engine, and every language model that can receive the text (the default one and the own model of each
// mode that rewrites or answers) is served from this computer: Ollama on the loopback interface, or a
// custom endpoint whose host is loopback. Command-line chat tools send the text to their vendors, so they
// do not count, and neither does an endpoint that cannot be found or whose address is not loopback.
namespace FullyLocalChain {
bool isLoopback(const QUrl& url);
bool staysLocal(const LLMSelection& model, const QList<CustomLLMEndpoint>& endpoints);
bool holds(const LumoSettingsValues& settings);
} // namespace FullyLocalChain
