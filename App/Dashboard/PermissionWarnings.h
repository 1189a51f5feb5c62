#pragma once

#include "Settings/LumoSettingsSection.h"
#include "Theme/KMCard.h"

#include <QLabel>

#include <functional>

class Application;
class ElidedLabel;
class KeyHandOverHelp;
class QPushButton;
class StatusPill;

// What keeps dictation from working, in one card that is absent while nothing is wrong: a missing
// microphone (with the way to the sound settings), missing keyboard access on the desktop (with a check
// that installs the dictation key once it is there), an engine that cannot be configured (what is missing,
// with the way to the settings page that mends it), and the last error with the way to the Diagnostics
// window; when that error is a dictation whose engine failed, where its recording was kept, with the way to
// its folder.
//
// Keyboard access is what the dashboard last found: checked each time the dashboard is shown, whenever the
// desktop's answer moves, and on "Grant access", never while painting. It counts as granted until the first
// check, so no warning flashes up. While it is missing and the user can hand the key over (sway's lines, a
// custom shortcut), the card shows what to add, ready to copy.
class PermissionWarnings : public KMCard {
    Q_OBJECT
public:
    // `accessibilityCheck` answers whether the dictation key can work on this display; no prompt, no log.
    // `openSettings` brings the settings window up on a section.
    // `openDiagnostics` brings the Diagnostics window up.
    PermissionWarnings(Application& app, std::function<bool()> accessibilityCheck,
                       std::function<void(LumoSettingsSection)> openSettings,
                       std::function<void()> openDiagnostics, QWidget* parent = nullptr);

    // "denied" and "restricted" mean missing. An undetermined microphone is asked for at the first dictation,
    // and "unknown" is a sound server that has not answered yet (it is asked again, and a dictation goes
    // ahead as the flow and the guide count it): neither warns of anything.
    static bool isMicrophoneMissing(const QString& permissionStatus);

    bool accessibilityGranted() const { return m_accessibilityGranted; }
    // Asks the check again (the dashboard does each time it is shown).
    void checkAccessibility();
    // "Grant access": the application's check (Application::grantKeyboardAccess), whose answer the card
    // shows.
    void grantAccess();
    // "Open Sound Settings": starts the desktop's sound settings, or says what to do when there are none.
    void openSoundSettings();

    QWidget* microphoneRow() const { return m_microphone; }
    QPushButton* soundSettingsButton() const { return m_soundSettings; }
    QLabel* soundSettingsNote() const { return m_soundSettingsNote; }
    QWidget* accessibilityRow() const { return m_accessibility; }
    KeyHandOverHelp* handOverHelp() const { return m_handOver; }
    QPushButton* grantButton() const { return m_grant; }
    QWidget* engineRow() const { return m_engine; }
    QPushButton* engineSettingsButton() const { return m_engineSettings; }
    QLabel* errorLabel() const { return m_error; }
    ElidedLabel* keptRecordingLabel() const { return m_keptRecording; }
    QPushButton* showRecordingButton() const { return m_showRecording; }
    QPushButton* diagnosticsButton() const { return m_diagnostics; }

private:
    void showWarnings();
    void openEngineSettings();

    Application& m_app;
    std::function<bool()> m_accessibilityCheck;
    std::function<void(LumoSettingsSection)> m_openSettings;
    std::function<void()> m_openDiagnostics;
    bool m_accessibilityGranted = true;
    QWidget* m_microphone = nullptr;
    QPushButton* m_soundSettings = nullptr;
    QLabel* m_soundSettingsNote = nullptr;
    QWidget* m_accessibility = nullptr;
    QPushButton* m_grant = nullptr;
    KeyHandOverHelp* m_handOver = nullptr;
    QWidget* m_engine = nullptr;
    StatusPill* m_enginePill = nullptr;
    QPushButton* m_engineSettings = nullptr;
    QLabel* m_error = nullptr;
    QWidget* m_failure = nullptr;
    ElidedLabel* m_keptRecording = nullptr;
    QPushButton* m_showRecording = nullptr;
    QPushButton* m_diagnostics = nullptr;
};
