#pragma once

class OnboardingView;

// Gives the guide one page per step.
namespace OnboardingSteps {
void addAll(OnboardingView& view);
} // namespace OnboardingSteps
