#pragma once

#include "Onboarding/OnboardingStepPage.h"
#include "Settings/LumoSpeechBackendChoice.h"

#include <QHash>

class OnboardingChoiceCard;
class RadioCardGroup;
class QVBoxLayout;

// The engine step: the engines offered at first start as cards in two groups, on this computer and over the
// network. Picking a card saves the engine at once, with the mode that suits it (Raw for the engines that
// bring no language model, Clean text for Groq and OpenAI, whose provider's model becomes the default
// model). The step never holds the user back. Its cards are one choice for the keyboard, both groups
// together: one Tab stop, the arrows choose among them.
//
// Widgets: one card per offered engine, "engineCard.<raw value>".
class EngineStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit EngineStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    // Saves the engine and its mode (and the implied default model), whether or not it was chosen already.
    void selectEngine(LumoSpeechBackendChoice engine);

    OnboardingChoiceCard* card(LumoSpeechBackendChoice engine) const { return m_cards.value(engine); }

    // The card's title and symbol; the symbol also heads the setup step.
    static QString title(LumoSpeechBackendChoice engine);
    static QString symbol(LumoSpeechBackendChoice engine);

private:
    QWidget* makeGroup(const QString& header, const QList<LumoSpeechBackendChoice>& engines);
    void showChoice();

    QHash<LumoSpeechBackendChoice, OnboardingChoiceCard*> m_cards;
    RadioCardGroup* m_cardGroup;
};
