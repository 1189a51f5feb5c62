#pragma once

#include "Onboarding/OnboardingStep.h"

#include <QWidget>

class BorderlessButton;
class OnboardingProgressRail;
class ProminentButton;
class QPushButton;

// The bar under every step: "Skip" on the leading side, the progress rail in the middle, and on the trailing
// side "Back" (not on the first step) and the primary button, titled for the step and enabled only when the
// step may be left. The bar only reports presses; the guide decides what they do.
//
// Widgets: "skipButton", "backButton", "primaryButton", "progressRail".
class OnboardingControls : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingControls(QWidget* parent = nullptr);

    void showStep(OnboardingStep step);
    void setPrimaryEnabled(bool enabled);
    void setAnimationDuration(int milliseconds);

    BorderlessButton* skipButton() const { return m_skip; }
    QPushButton* backButton() const { return m_back; }
    ProminentButton* primaryButton() const { return m_primary; }
    OnboardingProgressRail* progressRail() const { return m_rail; }

Q_SIGNALS:
    void skipClicked();
    void backClicked();
    void primaryClicked();

private:
    BorderlessButton* m_skip;
    OnboardingProgressRail* m_rail;
    QPushButton* m_back;
    ProminentButton* m_primary;
};
