#include "Onboarding/OnboardingSteps.h"

#include "Onboarding/OnboardingView.h"
#include "Onboarding/Steps/AIStep.h"
#include "Onboarding/Steps/EngineStep.h"
#include "Onboarding/Steps/ModeStep.h"
#include "Onboarding/Steps/PermissionsStep.h"
#include "Onboarding/Steps/ReadyStep.h"
#include "Onboarding/Steps/SetupStep.h"
#include "Onboarding/Steps/TryItStep.h"
#include "Onboarding/Steps/WelcomeStep.h"

void OnboardingSteps::addAll(OnboardingView& view)
{
    OnboardingViewState& state = view.viewState();
    view.setPage(OnboardingStep::welcome, new WelcomeStep(state));
    view.setPage(OnboardingStep::permissions, new PermissionsStep(state));
    view.setPage(OnboardingStep::engine, new EngineStep(state));
    view.setPage(OnboardingStep::setup, new SetupStep(state));
    view.setPage(OnboardingStep::mode, new ModeStep(state));
    view.setPage(OnboardingStep::ai, new AIStep(state));
    view.setPage(OnboardingStep::ready, new ReadyStep(state));
    view.setPage(OnboardingStep::tryIt, new TryItStep(state));
}
