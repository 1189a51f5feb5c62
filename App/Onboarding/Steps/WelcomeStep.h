#pragma once

#include "Onboarding/OnboardingStepPage.h"

class KeyCapView;
class TintedLabel;
class QVariantAnimation;
class QWidget;

// The first step: the emblem, the product's name, the one-line instruction and the key to hold (or press,
// where the desktop's custom shortcut toggles), and, until the desktop hands the key over, what it still
// needs. The first time the step is shown its parts fade in and rise into place, and the emblem starts
// breathing; both stay so once done, also when the user comes back.
//
// Widgets: "welcomeEmblem", "welcomeTitle", "welcomeLine", "welcomeKey", "welcomeKeyNeed".
class WelcomeStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit WelcomeStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    void entered() override;

    bool isRevealed() const { return m_revealed; }
    QString keyGlyph() const;
    // What the key still needs, shown under it; empty once it works.
    QString keyNeed() const;

private:
    class Emblem;

    void showKey();
    void setReveal(qreal progress);

    Emblem* m_emblem;
    QWidget* m_texts;
    TintedLabel* m_line;
    QWidget* m_keyHolder;
    KeyCapView* m_key;
    TintedLabel* m_need;
    QVariantAnimation* m_reveal;
    bool m_revealed = false;
};
