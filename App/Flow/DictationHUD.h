#pragma once

#include "HUD/RecordingHUDState.h"

#include <QObject>

#include <optional>

class AppState;
class RecordingHUDWindowController;
struct DictationContext;

// What the HUD shows of the dictations: the recording of the one being recorded, the forging, and every
// dictation's outcome for its time. The HUD state follows them always; the panel shows only while the
// settings' showHUD is on. Main thread only.
class DictationHUD : public QObject {
    Q_OBJECT
public:
    DictationHUD(AppState& state, RecordingHUDWindowController& controller);

    // A press: the recording of `context`, with its mode and the engine's name.
    void showRecording(DictationContext& context);
    // A release: the forging, and whether the on-device model is being prepared for it.
    void showForging();
    // An outcome, shown for `seconds` unless a recording is on screen (its HUD stays, and the outcome is not
    // shown at all); `preview` replaces the text shown with it. When the time is up and no newer phase has
    // been set meanwhile, the HUD goes back to the forging while dictations are still being forged, and hides
    // otherwise.
    void showOutcome(const RecordingHUDState::Phase& phase, double seconds,
                     const std::optional<QString>& preview = std::nullopt);
    void hide();

private:
    void show();

    AppState& m_state;
    RecordingHUDWindowController& m_controller;
};
