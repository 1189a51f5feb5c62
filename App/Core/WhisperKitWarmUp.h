#pragma once

#include "Foundation/CancellationToken.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>

#include <functional>

class AppState;

// Loads the on-device model in the background as soon as its engine is configured, so the first dictation
// does not pay for it, and publishes the progress in AppState.whisperKitWarmState. Only one warm-up runs: a
// new start cancels the previous one, and a warm-up that was superseded never writes the state, even when
// its load finishes after the new configuration (a generation is checked after every wait).
class WhisperKitWarmUp : public QObject {
    Q_OBJECT
public:
    using Prewarm = std::function<QCoro::Task<void>(CancellationToken)>;

    explicit WhisperKitWarmUp(AppState& state, QObject* parent = nullptr);
    ~WhisperKitWarmUp() override;

    // A model that is not downloaded has nothing to warm (the engine is not set up until it is there): the
    // state becomes notNeeded. Otherwise warming(since: now), then warm or failed when `prewarm` ends.
    void start(bool modelDownloaded, Prewarm prewarm);
    // Cancels a running warm-up without touching the state.
    void cancel();

private:
    static QCoro::Task<void> run(QPointer<WhisperKitWarmUp> self, quint64 generation, Prewarm prewarm,
                                 CancellationToken token);

    AppState& m_state;
    quint64 m_generation = 0;
    CancellationToken m_token;
};
