#include "Onboarding/OnboardingSteps.h"

#include "Onboarding/OnboardingView.h"
#include "Onboarding/Steps/EngineStep.h"
#include "Onboarding/Steps/PermissionsStep.h"
#include "Onboarding/Steps/SetupStep.h"
#include "Onboarding/Steps/WelcomeStep.h"

void OnboardingSteps::addAll(OnboardingView& view)
{
    OnboardingViewState& state = view.viewState();
    view.setPage(OnboardingStep::welcome, new WelcomeStep(state));
    view.setPage(OnboardingStep::permissions, new PermissionsStep(state));
    view.setPage(OnboardingStep::engine, new EngineStep(state));
    view.setPage(OnboardingStep::setup, new SetupStep(state));
}
