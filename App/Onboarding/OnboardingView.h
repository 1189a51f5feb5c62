#pragma once

#include "Onboarding/OnboardingStep.h"

#include <QHash>
#include <QWidget>

#include <optional>

class Application;
class OnboardingControls;
class OnboardingStepPage;
class OnboardingViewState;
class SlidingStackedWidget;
class WhisperKitModelDownloads;

// The first-run guide: the current step's page above the bar of controls. A plain widget in the main window,
// not a dialog: Esc belongs to the dictation (it cancels one) and is never taken here. The keyboard works it
// all: each step comes on screen with the keyboard on its main control, Tab goes through the step's controls
// as they read and then Skip, Back and the primary button; Return presses the focused button, and anywhere
// else the primary button while it is enabled (on a step's cards, with the card in focus chosen).
//
// The route, the button titles and which step's readiness gates the primary button come from
// OnboardingStepMachine. Each step is one OnboardingStepPage given with setPage(); a step without a page is
// passed over on the route, and when no later step has a page the primary button ends the guide.
//
// "Skip" on any step and the primary button on the last one end the guide: they write the completion flag
// and nothing else. The main window follows the flag and replaces the guide with the dashboard.
class OnboardingView : public QWidget {
    Q_OBJECT
public:
    OnboardingView(Application& app, WhisperKitModelDownloads& downloads, QWidget* parent = nullptr);
    ~OnboardingView() override;

    OnboardingViewState& viewState() const { return *m_viewState; }
    OnboardingControls* controls() const { return m_controls; }

    // Makes `page` the step's page (the guide owns it). Pages are given before the guide is first shown.
    void setPage(OnboardingStep step, OnboardingStepPage* page);
    OnboardingStepPage* page(OnboardingStep step) const;

    OnboardingStep step() const { return m_step; }
    // Whether the primary button may be pressed on the current step.
    bool canLeaveCurrentStep() const;

    // The slide between steps and the rail's move; 0 makes both immediate (tests, screenshots).
    void setTransitionDuration(int milliseconds);

    // Moves straight to a step that has a page, whatever the route (tests and screenshots begin later on).
    void goTo(OnboardingStep step);
    void goBack();
    void pressPrimary();
    void complete();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The next step on the route that has a page, either way; none when the route ends here.
    std::optional<OnboardingStep> shownNeighbour(OnboardingStep step, bool forward) const;
    void moveTo(OnboardingStep step);
    // Gives the keyboard to the current step's main control.
    void focusStep();
    void refreshReadiness();

    OnboardingViewState* m_viewState;
    SlidingStackedWidget* m_pages;
    OnboardingControls* m_controls;
    QHash<OnboardingStep, OnboardingStepPage*> m_stepPages;
    OnboardingStep m_step = OnboardingStep::welcome;
};
