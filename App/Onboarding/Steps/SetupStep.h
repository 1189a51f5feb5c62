#pragma once

#include "Onboarding/OnboardingStepPage.h"
#include "Settings/LumoCredentialProvider.h"

#include <QUrl>

class OnboardingStepHeader;
class OnboardingSymbol;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;
class TintedLabel;

// The setup step: makes the chosen engine usable. The on-device engine gets the settings window's model
// section and Zizive its runtime section, each in a fixed-height form; a cloud engine gets a key entry that
// stores the provider's key in the keyring. The step may be left once the engine is ready.
//
// What is shown is built each time the step is entered, for the engine chosen then.
//
// Widgets: "setupContent"; for a cloud engine "apiKeyField", "saveKeyButton", "keyPresentMark" (the provider
// accepted the stored key), "keyCheckStatus", "getKeyLink", "keyHint"; for a local engine
// "embeddedSettingsForm" holding the section.
class SetupStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit SetupStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    void entered() override;
    QWidget* mainControl() const override;
    bool isReady() const override;

    // The "Save" button (and Enter in the field): stores the field's key for the provider (a blank one
    // removes it) and has it checked with the provider.
    void saveKey();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showEngine();
    QWidget* makeZiziveSetup();
    QWidget* makeWhisperSetup();
    QWidget* makeKeySetup(LumoCredentialProvider provider);
    void showKeyState();

    OnboardingStepHeader* m_header;
    QVBoxLayout* m_contentLayout;
    QWidget* m_content = nullptr;
    QLineEdit* m_keyField = nullptr;
    QPushButton* m_saveButton = nullptr;
    OnboardingSymbol* m_keyMark = nullptr;
    TintedLabel* m_checkStatus = nullptr;
    QLabel* m_hint = nullptr;
};
