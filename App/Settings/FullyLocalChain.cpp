#include "Settings/FullyLocalChain.h"

#include <QHostAddress>

#include <algorithm>

namespace FullyLocalChain {

bool isLoopback(const QUrl& url)
{
    const QString host = url.host();
    return host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 ||
           QHostAddress(host).isLoopback();
}

bool staysLocal(const LLMSelection& model, const QList<CustomLLMEndpoint>& endpoints)
{
    switch (model.provider.kind()) {
    case LLMProvider::Case::ollama:
        return isLoopback(model.provider.defaultBaseURL().value_or(QUrl()));
    case LLMProvider::Case::custom: {
        const auto endpoint =
            std::ranges::find(endpoints, model.provider.endpointID(), &CustomLLMEndpoint::id);
        if (endpoint == endpoints.cend()) {
            return false;
        }
        const std::optional<QUrl> base = endpoint->baseURL();
        return base && isLoopback(*base);
    }
    default:
        return false;
    }
}

bool holds(const LumoSettingsValues& settings)
{
    if (!isLocal(settings.speechBackend) || !settings.defaultLLM ||
        !staysLocal(*settings.defaultLLM, settings.customEndpoints)) {
        return false;
    }
    return std::ranges::all_of(settings.modes, [&settings](const DictationMode& mode) {
        return mode.behavior == DictationMode::Behavior::insertRaw || !mode.llm ||
               staysLocal(*mode.llm, settings.customEndpoints);
    });
}

} // namespace FullyLocalChain
