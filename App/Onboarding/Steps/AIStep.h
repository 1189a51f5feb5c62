#pragma once

#include "Onboarding/OnboardingStepPage.h"
#include "Onboarding/Steps/CleanupModelRules.h"

class CustomEndpointsSection;
class LLMSelectionPicker;
class OnboardingSymbol;
class QPushButton;
class QVBoxLayout;
class SettingsFormSection;
class TintedLabel;

// The guide's language-model step: which model cleans up the transcript (the default language model). It
// offers the picker's short list (Ollama and Groq) and, on request, every model and the user's own endpoints,
// says in one line whether the chosen model can run now, and recommends Ollama when a local server answers.
// Choices edit only the guide's draft, which keeps the model fields in the settings; the step holds the guide
// up until the chosen model can run.
class AIStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit AIStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    // Opens the full list at once when the model already chosen is not on the short one.
    void entered() override;
    bool isReady() const override;

    // The full list of models and the endpoints section are shown; once opened they stay open.
    bool moreOptionsExpanded() const { return m_expanded; }
    void expandMoreOptions();

    LLMSelectionPicker* picker() const { return m_picker; }
    QPushButton* moreOptionsButton() const { return m_moreOptionsButton; }
    // The note under the picker, and the footer of the model's section.
    QString noteText() const;
    QString footerText() const;
    bool showsFullyLocalPill() const;

    static CleanupModelRules::Surroundings surroundings(const OnboardingViewState& viewState);

private:
    void showState();
    void showPill();

    bool m_expanded = false;
    QVBoxLayout* m_pillSlot;
    QWidget* m_pill = nullptr;
    SettingsFormSection* m_modelSection;
    LLMSelectionPicker* m_picker;
    QWidget* m_noteRow;
    OnboardingSymbol* m_noteSymbol;
    TintedLabel* m_noteText;
    SettingsFormSection* m_moreOptionsSection;
    QPushButton* m_moreOptionsButton;
    CustomEndpointsSection* m_endpoints;
};
