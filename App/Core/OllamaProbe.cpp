#include "Core/OllamaProbe.h"

#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Settings/LumoDefaultsKeys.h"

#include "Foundation/Detached.h"
#include "Foundation/UrlPath.h"
#include "Intelligence/LLMProvider.h"
#include "Network/HttpClient.h"
#include "Platform/UserDefaults.h"

#include <QPointer>

OllamaProbe::OllamaProbe(AppState& state, DiagnosticsLog& log, QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_log(log)
{
    m_timer.setInterval(interval);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        followNeed();
        refresh();
    });
    connect(&m_state, &AppState::settingsChanged, this, &OllamaProbe::followNeed);
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == LumoDefaultsKeys::onboardingCompleted()) {
            followNeed();
        }
    });
}

void OllamaProbe::startMonitoring()
{
    m_monitoring = true;
    followNeed();
}

void OllamaProbe::refresh()
{
    if (isNeeded()) {
        m_probedUses = ollamaUses();
        startDetached(refreshIn(QPointer(this), m_stop), QStringLiteral("Ollama probe"));
    }
}

void OllamaProbe::refreshIfUsesChanged()
{
    if (ollamaUses() != m_probedUses) {
        refresh();
    }
}

void OllamaProbe::stop()
{
    m_monitoring = false;
    m_timer.stop();
    m_stop.cancel();
}

QList<LLMSelection> OllamaProbe::ollamaUses() const
{
    const LumoAppSettings& settings = m_state.settings();
    QList<LLMSelection> uses;
    for (const DictationMode& mode : settings.modes) {
        if (mode.behavior == DictationMode::Behavior::insertRaw) {
            continue;
        }
        const std::optional<LLMSelection>& selection = mode.llm ? mode.llm : settings.defaultLLM;
        if (selection && selection->provider.kind() == LLMProvider::Case::ollama) {
            uses.append(*selection);
        }
    }
    return uses;
}

bool OllamaProbe::isNeeded() const
{
    return !UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false) ||
           !ollamaUses().isEmpty();
}

// Starts the periodic probe when the answer has come to matter (probing at once: what was last known may be
// long out of date) and stops it when it no longer does.
void OllamaProbe::followNeed()
{
    const bool needed = m_monitoring && isNeeded();
    if (needed && !m_timer.isActive()) {
        m_timer.start();
        refresh();
    } else if (!needed) {
        m_timer.stop();
    }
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
