#include "Onboarding/OnboardingStepPage.h"

OnboardingStepPage::OnboardingStepPage(OnboardingViewState& viewState, QWidget* parent)
    : QWidget(parent)
    , m_viewState(viewState)
{
}
