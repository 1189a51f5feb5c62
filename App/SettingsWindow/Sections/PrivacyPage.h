#pragma once

#include "Settings/LumoAppSettings.h"
#include "SettingsWindow/Sections/SettingsForm.h"
#include "SettingsWindow/Sections/SettingsPageContext.h"

class ElidedLabel;
class HistoryLimitStepper;
class QLabel;
class QPushButton;
class SymbolLabel;
class ToggleSwitch;

// What Lumo keeps (the latest transcript in the menu, how much history) and, for the current choices,
// where the audio and the text are processed, with a badge when nothing leaves this computer; and the
// recordings of dictations the engine failed on, which Lumo keeps so that nothing said is lost: their folder,
// how many there are (counted each time the page is shown) and the way to open it.
//
// Widgets: "keepRecentTranscriptSwitch", "historyLimitStepper", "audioProcessing", "textProcessing",
// "fullyLocalBadge", "keptRecordingsFolder", "keptRecordingsCount", "openKeptRecordingsButton".
class PrivacyPage : public SettingsFormPage {
    Q_OBJECT
public:
    explicit PrivacyPage(SettingsPageContext context, QWidget* parent = nullptr);

    // "No LLM configured", or the default model's provider and name.
    static QString textProcessingTitle(const LumoSettingsValues& settings);
    // "None yet", "1 recording", "3 recordings".
    static QString keptRecordingsCount(int count);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showDraft();
    void showKeptRecordings();

    SettingsPageContext m_context;
    ToggleSwitch* m_keepRecent;
    HistoryLimitStepper* m_historyLimit;
    QLabel* m_audio;
    QLabel* m_text;
    SymbolLabel* m_badge;
    ElidedLabel* m_recordingsFolder;
    QLabel* m_recordingsCount;
    QPushButton* m_openRecordings;
};
