#pragma once

#include "Foundation/CancellationToken.h"
#include "Intelligence/LLMSelection.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QObject>
#include <QTimer>
#include <QUrl>

class AppState;
class DiagnosticsLog;

// Keeps AppState.ollamaReachable current, so that modes using a local Ollama server show as needing setup
// while it is down: a probe of the server's model list at start, every 30 seconds, and at a reload that
// changed what uses the server.
// Any HTTP answer counts as reachable; only a failed request (refused, no answer in time) does not.
//
// Probes are made only while the answer matters: while a mode that can run uses the local server (itself or
// through the default language model), or while the first-run guide, which recommends by it, is not done.
// Otherwise the timer is stopped, so an idle Lumo is not woken for it.
class OllamaProbe : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds interval{30};
    // Idle and whole-request limits of one probe.
    static constexpr std::chrono::seconds requestTimeout{2};
    static constexpr std::chrono::seconds resourceTimeout{3};

    OllamaProbe(AppState& state, DiagnosticsLog& log, QObject* parent = nullptr);

    // Probes now and then every 30 seconds, for the life of the object, while the answer matters.
    void startMonitoring();
    // One probe if the answer matters; its result is stored when it arrives (the last probe to finish wins).
    void refresh();
    // The same, for a reload, when the language models on the local server that the modes use are not those
    // of the last probe: a settings change that leaves them alone does not probe (the periodic probe keeps
    // the answer current).
    void refreshIfUsesChanged();
    // Ends monitoring and abandons the probe in flight, for shutting down.
    void stop();

    // The local server's model list: the provider's default address with "models" appended.
    static QUrl modelsURL();
    // Never fails: true for any HTTP response, false for anything else.
    [[nodiscard]] static QCoro::Task<bool> probe(QUrl modelsURL, CancellationToken token = {});

    // Whether the periodic probe runs now.
    bool isMonitoring() const { return m_timer.isActive(); }

private:
    // The language models on the local server that a mode that can run uses (itself or by default).
    QList<LLMSelection> ollamaUses() const;
    bool isNeeded() const;
    void followNeed();
    static QCoro::Task<void> refreshIn(QPointer<OllamaProbe> self, CancellationToken token);
    void store(bool reachable);

    AppState& m_state;
    DiagnosticsLog& m_log;
    QTimer m_timer;
    bool m_monitoring = false;
    CancellationToken m_stop;
    // ollamaUses() at the last probe.
    QList<LLMSelection> m_probedUses;
};
