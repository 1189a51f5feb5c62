#pragma once

#include "Onboarding/OnboardingStepPage.h"

#include <QString>

class KeyCapView;
class OnboardingStepHeader;
class QSequentialAnimationGroup;
class QStackedWidget;
class QVariantAnimation;
class RevealEffect;
class TintedLabel;
class TryItField;

// The guide's last step: a field to dictate into, with the dictation key and a hint under it. As soon as the
// application has a new, non-empty last transcript while the step is shown (a dictation, wherever it was
// pasted, or a history item inserted again) the hint turns into "Lumo is ready." with a small burst. What
// the field holds plays no part, and nothing of it is kept.
class TryItStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit TryItStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    // Takes the focus into the field and the current last transcript as the baseline, and clears the
    // success: each entry is a new test.
    void entered() override;
    QWidget* mainControl() const override;
    void left() override;

    bool didDictateSuccessfully() const { return m_success; }
    TryItField* field() const { return m_field; }
    QString statusText() const;

private:
    void transcriptChanged();
    void showShortcut();
    void showSuccess();

    OnboardingStepHeader* m_header;
    TryItField* m_field;
    QStackedWidget* m_status;
    KeyCapView* m_keyCap;
    TintedLabel* m_hint;
    QWidget* m_successLine;
    RevealEffect* m_successReveal;
    QVariantAnimation* m_successSpring;
    QSequentialAnimationGroup* m_breathing;
    QString m_baseline;
    bool m_shown = false;
    bool m_success = false;
};
