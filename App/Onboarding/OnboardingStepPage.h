#pragma once

#include <QWidget>

class OnboardingViewState;

// One step of the first-run guide: a widget the frame shows while the step is current. The frame tells it
// when it becomes current (entered) and when it stops being current (left), and asks it whether the primary
// button may be pressed on the steps it gates (isReady). A page whose readiness changes through something
// only it sees calls requestReadinessCheck(); everything the steps share (choices, draft, keys, the
// application's state) is announced by OnboardingViewState::readinessInputsChanged() already.
class OnboardingStepPage : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingStepPage(OnboardingViewState& viewState, QWidget* parent = nullptr);

    // What the step does each time it comes on screen (a reveal, a poll, a baseline). Called by the frame
    // after the step became current, and again when the guide comes back into view on this step; never for
    // a show the window system caused.
    virtual void entered() {}
    // The step is no longer current, or the guide went out of view: stop what entered() started.
    virtual void left() {}
    // Whether the steps this page gates may be left; the step machine names them.
    virtual bool isReady() const { return true; }
    // What takes the keyboard when the step comes on screen (the key field, the text field to dictate
    // into); none leaves it to the guide: the chosen card, else the primary button, else the step's first
    // control.
    virtual QWidget* mainControl() const { return nullptr; }

Q_SIGNALS:
    void readinessChanged();

protected:
    OnboardingViewState& viewState() const { return m_viewState; }
    void requestReadinessCheck() { Q_EMIT readinessChanged(); }

private:
    OnboardingViewState& m_viewState;
};
