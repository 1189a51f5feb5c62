#include "Onboarding/OnboardingSteps.h"

#include "Onboarding/OnboardingView.h"
#include "Onboarding/Steps/WelcomeStep.h"

void OnboardingSteps::addAll(OnboardingView& view)
{
    OnboardingViewState& state = view.viewState();
    view.setPage(OnboardingStep::welcome, new WelcomeStep(state));
}
