#pragma once

#include "SettingsWindow/Sections/SettingsForm.h"

// The version of this build, its licence, a way back to the first-run guide, then the licence notices of Lumo
// and of what is built into it (the package's copyright file, which the program carries) and what it is
// made with.
//
// Widgets: "aboutVersion", "aboutLicence", "showWelcomeGuideButton", "aboutNotice.program" and
// "aboutNotice.<part>" (each with ".copyright" and ".licenceText" labels), "aboutMadeWith".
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
