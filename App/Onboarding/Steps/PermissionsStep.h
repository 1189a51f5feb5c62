#pragma once

#include "Onboarding/OnboardingStepPage.h"

class PermissionRow;
class QPushButton;
class QTimer;

// The second step: the two things dictation needs, each on its own row with what can be done while it is
// missing. Here they are a microphone that the sound server offers and a desktop on which the dictation key
// can be heard and the paste sent (what stands in for the Accessibility trust); neither is granted in a pane,
// so the rows offer the desktop's sound settings and a check that asks again.
//
// While the step is current both are read again once a second. A grant found that way (or by the check)
// asks the application to reload its configuration, so the dictation key is installed before the first
// dictation; the reload waits while a dictation runs.
//
// Widgets: "microphoneRow", "keyboardAccessRow", "requestAccessButton", "soundSettingsButton",
// "listeningLine", and the poll's timer "permissionsPoll".
class PermissionsStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit PermissionsStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    void entered() override;
    void left() override;
    bool isReady() const override;

    // Reads both again; what became granted asks for a reload.
    void poll();
    // The "Request access" button: checks the keyboard access with the application, logging it.
    void requestAccess();

    QTimer* pollTimer() const { return m_poll; }

private:
    QWidget* makeMicrophoneActions();
    QWidget* makeAccessActions();
    void showPermissions();

    QTimer* m_poll;
    PermissionRow* m_microphone;
    PermissionRow* m_access;
    QWidget* m_listening;
};
