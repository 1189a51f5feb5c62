#pragma once

#include "Onboarding/OnboardingStepPage.h"

class KeyCapView;
class QVariantAnimation;
class QWidget;

// The first step: the emblem, the product's name, the one-line instruction and the key to hold. The first
// time the step is shown its parts fade in and rise into place, and the emblem starts breathing; both stay
// so once done, also when the user comes back.
//
// Widgets: "welcomeEmblem", "welcomeTitle", "welcomeLine", "welcomeKey".
class WelcomeStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit WelcomeStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    void entered() override;

    bool isRevealed() const { return m_revealed; }
    QString keyGlyph() const;

private:
    class Emblem;

    void showKey();
    void setReveal(qreal progress);

    Emblem* m_emblem;
    QWidget* m_texts;
    QWidget* m_keyHolder;
    KeyCapView* m_key;
    QVariantAnimation* m_reveal;
    bool m_revealed = false;
};
