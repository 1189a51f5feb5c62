#pragma once

#include "Settings/LumoAppSettings.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "SettingsWindow/Sections/SettingsPageContext.h"

class HistoryLimitStepper;
class QLabel;
class SymbolLabel;
class ToggleSwitch;

// What Lumo keeps (the latest transcript in the menu, how much history) and, for the current choices,
// where the audio and the text are processed, with a badge when nothing leaves this computer.
//
// Widgets: "keepRecentTranscriptSwitch", "historyLimitStepper", "audioProcessing", "textProcessing",
// "fullyLocalBadge".
class PrivacyPage : public SettingsFormPage {
    Q_OBJECT
public:
    explicit PrivacyPage(SettingsPageContext context, QWidget* parent = nullptr);

    // "No LLM configured", or the default model's provider and name.
    static QString textProcessingTitle(const LumoSettingsValues& settings);

private:
    void showDraft();

    SettingsPageContext m_context;
    ToggleSwitch* m_keepRecent;
    HistoryLimitStepper* m_historyLimit;
    QLabel* m_audio;
    QLabel* m_text;
    SymbolLabel* m_badge;
};
