#pragma once

#include "SettingsWindow/Sections/SettingsForm.h"

// The version of this build, and a way back to the first-run guide.
//
// Widgets: "aboutVersion", "showWelcomeGuideButton".
class AboutPage : public SettingsFormPage {
    Q_OBJECT
public:
    explicit AboutPage(QWidget* parent = nullptr);

    // The application's version, or "–" when the build has none.
    static QString versionText();
    // Marks the guide as not finished and announces a settings change: the main window follows the flag
    // and shows the guide again, at once if it is open.
    static void showWelcomeGuideAgain();

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_version;
};
