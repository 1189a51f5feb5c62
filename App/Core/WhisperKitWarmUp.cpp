#include "Core/WhisperKitWarmUp.h"

#include "Core/AppState.h"

#include "Foundation/Detached.h"

#include <QPointer>

WhisperKitWarmUp::WhisperKitWarmUp(AppState& state, QObject* parent)
    : QObject(parent)
    , m_state(state)
{
}

WhisperKitWarmUp::~WhisperKitWarmUp()
{
    cancel();
}

void WhisperKitWarmUp::start(bool modelDownloaded, Prewarm prewarm)
{
    cancel();
    if (!modelDownloaded) {
        m_state.setWhisperKitWarmState(WhisperKitWarmState::notNeeded());
        return;
    }
    m_state.setWhisperKitWarmState(WhisperKitWarmState::warming(QDateTime::currentDateTimeUtc()));
    m_token = CancellationToken();
    startDetached(run(QPointer(this), m_generation, std::move(prewarm), m_token),
                  QStringLiteral("on-device warm-up"));
}

void WhisperKitWarmUp::cancel()
{
    ++m_generation;
    m_token.cancel();
}

QCoro::Task<void> WhisperKitWarmUp::run(QPointer<WhisperKitWarmUp> self, quint64 generation, Prewarm prewarm,
                                        CancellationToken token)
{
    std::optional<WhisperKitWarmState> outcome;
    try {
        co_await prewarm(token);
        outcome = WhisperKitWarmState::warm();
    } catch (const CancellationError&) {
        co_return;
    } catch (const std::exception& error) {
        outcome = WhisperKitWarmState::failed(describeError(error));
    }
    // A newer configuration owns the state now, whatever this load achieved.
    if (!self || self->m_generation != generation) {
        co_return;
    }
    self->m_state.setWhisperKitWarmState(*outcome);
}
