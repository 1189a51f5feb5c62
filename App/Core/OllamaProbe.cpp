#include "Core/OllamaProbe.h"

#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"

#include "Foundation/Detached.h"
#include "Foundation/UrlPath.h"
#include "Intelligence/LLMProvider.h"
#include "Network/HttpClient.h"

#include <QPointer>

OllamaProbe::OllamaProbe(AppState& state, DiagnosticsLog& log, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_log(log)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, &OllamaProbe::refresh);
}

void OllamaProbe::startMonitoring()
{
    refresh();
    m_timer.start();
}

void OllamaProbe::refresh()
{
    startDetached(refreshIn(QPointer(this), m_stop), QStringLiteral("Ollama probe"));
}

void OllamaProbe::stop()
{
    m_timer.stop();
    m_stop.cancel();
}

QUrl OllamaProbe::modelsURL()
{
    return appendingPath(*LLMProvider::ollama().defaultBaseURL(), QStringLiteral("models"));
}

QCoro::Task<bool> OllamaProbe::probe(QUrl modelsURL, CancellationToken token)
{
    HttpRequest request;
    request.url = std::move(modelsURL);
    request.timeout = requestTimeout;
    request.totalTimeout = resourceTimeout;
    try {
        co_await HttpClient::shared().send(std::move(request), std::move(token));
        co_return true;
    } catch (const std::exception&) {
        co_return false;
    }
}

QCoro::Task<void> OllamaProbe::refreshIn(QPointer<OllamaProbe> self, CancellationToken token)
{
    const bool reachable = co_await probe(modelsURL(), token);
    if (self && !token.isCancelled()) {
        self->store(reachable);
    }
}

void OllamaProbe::store(bool reachable)
{
    if (m_state.ollamaReachable() != reachable) {
        m_log.log(QStringLiteral("Ollama reachability changed: ") +
                  (reachable ? QStringLiteral("true") : QStringLiteral("false")));
    }
    m_state.setOllamaReachable(reachable);
}
