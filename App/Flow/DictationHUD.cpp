#include "Flow/DictationHUD.h"

#include "Core/AppState.h"
#include "DisplayTexts.h"
#include "Flow/DictationContext.h"
#include "HUD/RecordingHUDWindowController.h"

#include <QTimer>

DictationHUD::DictationHUD(AppState& state, RecordingHUDWindowController& controller)
    : m_state(state)
    , m_controller(controller)
{
}

void DictationHUD::showRecording(DictationContext& context)
{
    context.hudShown = true;
    RecordingHUDState& hud = *m_state.hudState();
    const DictationMode mode = context.mode(m_state.settings());
    hud.setModeTitle(DisplayTexts::displayTitle(mode));
    hud.setModeSymbol(mode.symbolName);
    const SharedSpeechToTextBackend& backend = m_state.backend();
    hud.setEngineName(backend ? backend->shortName() : QString());
    hud.setEngineRunsLocally(backend && backend->capabilities().runsLocally);
    hud.beginRecording(QDateTime::currentDateTimeUtc());
    show();
}

void DictationHUD::showForging()
{
    RecordingHUDState& hud = *m_state.hudState();
    hud.setPhase(RecordingHUDState::Phase::forging());
    hud.setForgePreparingModel(speechEngine(m_state.settings().speechBackend).setup ==
                                   LumoEngineSetup::onDeviceModel &&
                               m_state.whisperKitWarmState().kind() != WhisperKitWarmState::Kind::warm);
    show();
}

void DictationHUD::showOutcome(const RecordingHUDState::Phase& phase, double seconds,
                               const std::optional<QString>& preview)
{
    if (m_state.isStarting() || m_state.isRecording()) {
        return;
    }
    RecordingHUDState* hud = m_state.hudState();
    if (preview) {
        hud->setTranscriptPreview(*preview);
    }
    hud->setPhase(phase);
    show();
    // A newer phase, even an equal one of a newer dictation, owns the HUD by then.
    const RecordingHUDState::PhaseToken token = hud->phaseToken();
    QTimer::singleShot(qRound(seconds * 1000), this, [this, hud, token] {
        if (hud->phaseToken() != token) {
            return;
        }
        if (m_state.isTranscribing()) {
            hud->setPhase(RecordingHUDState::Phase::forging());
        } else {
            m_controller.hide();
        }
    });
}

void DictationHUD::hide()
{
    m_controller.hide();
}

void DictationHUD::show()
{
    if (m_state.settings().showHUD) {
        m_controller.show();
    }
}
