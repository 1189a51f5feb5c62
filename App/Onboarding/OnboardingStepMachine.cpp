#include "Onboarding/OnboardingStepMachine.h"

#include "Intelligence/DictationMode.h"

#include <QCoreApplication>

#include <algorithm>

namespace OnboardingStepMachine {
namespace {
constexpr double lastPosition = static_cast<double>(OnboardingStep::tryIt);

QString tr(const char* text)
{
    return QCoreApplication::translate("OnboardingView", text);
}
} // namespace

bool shouldShowAIStep(const Choices& choices)
{
    return choices.selectedModeID != DictationMode::rawModeID() && !hasCompanionLanguageModel(choices.engine);
}

OnboardingStep nextStep(OnboardingStep step, const Choices& choices)
{
    switch (step) {
    case OnboardingStep::welcome:
        return OnboardingStep::permissions;
    case OnboardingStep::permissions:
        return OnboardingStep::engine;
    case OnboardingStep::engine:
        return OnboardingStep::setup;
    case OnboardingStep::setup:
        return OnboardingStep::mode;
    case OnboardingStep::mode:
        return shouldShowAIStep(choices) ? OnboardingStep::ai : OnboardingStep::ready;
    case OnboardingStep::ai:
        return OnboardingStep::ready;
    case OnboardingStep::ready:
    case OnboardingStep::tryIt:
        return OnboardingStep::tryIt;
    }
    return step;
}

OnboardingStep previousStep(OnboardingStep step, const Choices& choices)
{
    switch (step) {
    case OnboardingStep::welcome:
    case OnboardingStep::permissions:
        return OnboardingStep::welcome;
    case OnboardingStep::engine:
        return OnboardingStep::permissions;
    case OnboardingStep::setup:
        return OnboardingStep::engine;
    case OnboardingStep::mode:
        return OnboardingStep::setup;
    case OnboardingStep::ai:
        return OnboardingStep::mode;
    case OnboardingStep::ready:
        return shouldShowAIStep(choices) ? OnboardingStep::ai : OnboardingStep::mode;
    case OnboardingStep::tryIt:
        return OnboardingStep::ready;
    }
    return step;
}

bool showsBack(OnboardingStep step)
{
    return step != OnboardingStep::welcome;
}

bool primaryCompletes(OnboardingStep step)
{
    return step == OnboardingStep::tryIt;
}

QString primaryButtonTitle(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::welcome:
        //: First-run guide: primary button on the welcome step
        return tr("Begin");
    case OnboardingStep::engine:
        //: First-run guide: primary button on the engine step
        return tr("Set up");
    case OnboardingStep::ready:
        //: First-run guide: primary button on the recap step
        return tr("Try it");
    case OnboardingStep::tryIt:
        //: First-run guide: primary button on the last step, ends the guide
        return tr("Done");
    case OnboardingStep::permissions:
    case OnboardingStep::setup:
    case OnboardingStep::mode:
    case OnboardingStep::ai:
        break;
    }
    //: First-run guide: primary button that moves to the next step
    return tr("Continue");
}

std::optional<OnboardingStep> gatingStep(OnboardingStep step)
{
    switch (step) {
    case OnboardingStep::permissions:
    case OnboardingStep::setup:
    case OnboardingStep::ai:
        return step;
    case OnboardingStep::ready:
    case OnboardingStep::tryIt:
        return OnboardingStep::setup;
    case OnboardingStep::welcome:
    case OnboardingStep::engine:
    case OnboardingStep::mode:
        break;
    }
    return std::nullopt;
}

double railFraction(OnboardingStep step)
{
    return static_cast<double>(step) / lastPosition;
}

double railFillWidth(OnboardingStep step, double width)
{
    return std::max(width * railFraction(step), railMinimumFill);
}

} // namespace OnboardingStepMachine
