#pragma once

#include <array>

// The steps of the first-run guide, in the order they are walked. The values are the steps' positions: the
// progress rail is drawn from them.
enum class OnboardingStep {
    welcome = 0,
    permissions = 1,
    engine = 2,
    setup = 3,
    mode = 4,
    ai = 5,
    ready = 6,
    tryIt = 7,
};

inline constexpr std::array allOnboardingSteps{
    OnboardingStep::welcome, OnboardingStep::permissions, OnboardingStep::engine, OnboardingStep::setup,
    OnboardingStep::mode,    OnboardingStep::ai,          OnboardingStep::ready,  OnboardingStep::tryIt,
};
