#pragma once

#include "LinuxWording.h"
#include "Settings/LumoAppSettings.h"
#include "Settings/LumoSettingsSection.h"
#include "SettingsWindow/SettingsViewState.h"

#include "Platform/Autostart.h"
#include "Platform/DesktopApplications.h"
#include "SpeechToText/CredentialValidator.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class ApiKeyFields;
class AppState;
class Application;
class AutoSavingSettingsDraft;
class LumoSettingsDraftHolder;
class QStackedWidget;
class SettingsSidebar;
class WhisperKitModelDownloads;

// The settings window: a sidebar of the six pages and the page chosen in it. All pages edit one draft, and
// every change of the draft becomes the application's settings at once (there is no Save and no Cancel); API
// keys are stored only by a key row's "Save key". Both go through the application, never to the stores
// directly.
//
// Each time the window is shown (by the application, not by the desktop restoring it from a minimised
// state) the key fields are read again from the keyring and the installed chat tools and the dictation key's
// access are checked again. Whoever opens it on a page (the menu, the dashboard, the HUD, the command line)
// selects the page (setSelectedSection).
class SettingsWindow : public QWidget {
    Q_OBJECT
public:
    struct Options {
        // The draft to start from; none: the application's settings in force (or the defaults without one).
        std::optional<LumoSettingsDraft> draft;
        // The application whose settings and API keys the window edits; none: edits stay in the window, the
        // key fields start empty and nothing is stored, announced or reloaded.
        Application* app = nullptr;
        CredentialValidator::Endpoints keyCheckEndpoints;
        SettingsViewState::AccessibilityCheck accessibilityCheck;
        // What "Check again" asks besides the check (SettingsViewState::setAccessRequest); none: the check.
        std::function<void()> accessRequest;
        // The desktop's texts of the key.
        DesktopWording wording = LinuxWording::x11Desktop();
        // How a compositor's key binding runs this program, for the lines the dictation page shows.
        QString lumoCommand = QStringLiteral("lumo");
        // The program the autostart entry starts.
        QString autostartExecutable;
        // Where on-device models are downloaded; none: the application's shared downloads.
        WhisperKitModelDownloads* modelDownloads = nullptr;
        // The running applications the mode rules are made for.
        std::shared_ptr<DesktopApplications> applications;
        // The application whose preparation of the on-device model the engine page shows, and how it is
        // asked to prepare the model again; none: the model needs no preparation and there is no retry. The
        // dictation key's access is read again whenever the state says the desktop's answer moved.
        const AppState* state = nullptr;
        std::function<void()> retryWarmUp;

        // The application's own: the providers' real API roots and this executable (for the autostart entry
        // and the compositor's bindings). The caller gives the application and what comes from the desktop
        // (the access check, the applications).
        static Options standard();
    };

    explicit SettingsWindow(Options options, QWidget* parent = nullptr);
    ~SettingsWindow() override;

    LumoSettingsDraftHolder& draft() const;
    ApiKeyFields& keys() const { return *m_keys; }
    SettingsViewState& viewState() const { return *m_view; }

    LumoSettingsSection selectedSection() const { return m_selectedSection; }
    void setSelectedSection(LumoSettingsSection section);

protected:
    // Return on a focused button presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void showEvent(QShowEvent* event) override;

private:
    QWidget* makePage(LumoSettingsSection section);

    AutoSavingSettingsDraft* m_draft;
    ApiKeyFields* m_keys;
    SettingsViewState* m_view;
    Autostart m_autostart;
    WhisperKitModelDownloads& m_modelDownloads;
    std::shared_ptr<DesktopApplications> m_applications;
    const AppState* m_state;
    std::function<void()> m_retryWarmUp;
    SettingsSidebar* m_sidebar;
    QStackedWidget* m_pages;
    LumoSettingsSection m_selectedSection = LumoSettingsSection::dictation;
};
