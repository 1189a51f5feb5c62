#pragma once

#include "Onboarding/OnboardingStep.h"
#include "Settings/LumoSpeechBackendChoice.h"

#include <QString>
#include <QUuid>

#include <optional>

// Where the guide goes from each step, what its primary button says and what must be ready before it may be
// pressed. Pure: it decides from the user's two choices so far and nothing else, so every move is decided
// afresh (a mode or engine changed after a visit to the language-model step decides whether the next move
// passes it).
namespace OnboardingStepMachine {

// The choices the route depends on.
struct Choices {
    QUuid selectedModeID;
    LumoSpeechBackendChoice engine = LumoSpeechBackendChoice::localWhisperKit;
};

// The language-model step is shown when the chosen mode needs a model and nothing else provides one: the
// engine's key serves no language model (the local engines and ElevenLabs; the other cloud engines bring
// their provider's model along).
bool shouldShowAIStep(const Choices& choices);

OnboardingStep nextStep(OnboardingStep step, const Choices& choices);
// The step Back goes to; the welcome step has no Back and answers itself.
OnboardingStep previousStep(OnboardingStep step, const Choices& choices);
bool showsBack(OnboardingStep step);
// On the last step the primary button ends the guide instead of moving.
bool primaryCompletes(OnboardingStep step);
QString primaryButtonTitle(OnboardingStep step);

// The step whose readiness the primary button waits for on `step`: the permissions, the engine's setup (also
// on the recap and the last step, whose test dictation needs a working engine: a key its provider refused
// after the setup step was left holds them back) or the language model. None: always enabled.
std::optional<OnboardingStep> gatingStep(OnboardingStep step);

// How far along the rail the step lies, 0 on the welcome step and 1 on the last.
double railFraction(OnboardingStep step);
// The rail's filled part for a rail `width` wide: never narrower than its rounded end.
double railFillWidth(OnboardingStep step, double width);
inline constexpr double railMinimumFill = 6;

} // namespace OnboardingStepMachine
