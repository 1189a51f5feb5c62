#pragma once

#include "Theme/KMCard.h"

#include <QLabel>

#include <functional>

class Application;
class QPushButton;

// What keeps dictation from working, in one card that is absent while nothing is wrong: a missing
// microphone (with the way to the sound settings), missing keyboard access on the desktop (with a check
// that installs the dictation key once it is there), and the last error.
//
// Keyboard access is what the dashboard last found: checked each time the dashboard is shown and on "Grant
// access", never while painting. It counts as granted until the first check, so no warning flashes up.
class PermissionWarnings : public KMCard {
    Q_OBJECT
public:
    // `accessibilityCheck` answers whether the dictation key can work on this display; no prompt, no log.
    PermissionWarnings(Application& app, std::function<bool()> accessibilityCheck, QWidget* parent = nullptr);

    // "denied", "restricted" and "unknown" mean missing; an undetermined microphone is asked for at the first
    // dictation, so it warns of nothing.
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
    QPushButton* grantButton() const { return m_grant; }
    QLabel* errorLabel() const { return m_error; }

private:
    void showWarnings();

    Application& m_app;
    std::function<bool()> m_accessibilityCheck;
    bool m_accessibilityGranted = true;
    QWidget* m_microphone = nullptr;
    QPushButton* m_soundSettings = nullptr;
    QLabel* m_soundSettingsNote = nullptr;
    QWidget* m_accessibility = nullptr;
    QPushButton* m_grant = nullptr;
    QLabel* m_error = nullptr;
};
