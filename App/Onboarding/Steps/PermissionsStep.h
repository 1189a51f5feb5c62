#pragma once

#include "Onboarding/OnboardingStepPage.h"

class GrowFade;
class KeyHandOverHelp;
class PermissionRow;
class QPushButton;
class TintedLabel;
class QTimer;

// The second step: the two things dictation needs, each on its own row with what can be done while it is
// missing. Here they are a microphone that the sound server offers and a desktop on which the dictation key
// can be heard and the paste sent (what stands in for the Accessibility trust); neither is granted in a pane,
// so the rows offer the desktop's sound settings and a check that asks again.
//
// While the step is current both are read again once a second (the sound server off the main thread). A
// grant found that way (or by the check) asks the application to reload its configuration, so the dictation
// key is installed before the first dictation; the reload waits while a dictation runs.
//
// Where the desktop leaves it to the user to hand the key over (sway's lines, a custom shortcut), the row
// shows what to add, ready to copy; a custom shortcut cannot be checked before its first use, so with it
// the guide may go on before the row is granted.
//
// Widgets: "microphoneRow", "keyboardAccessRow", "keyboardAccessHint", "keyHandOverHelp",
// "requestAccessButton", "soundSettingsButton", "listeningLine" (it grows in once both are granted), and the
// poll's timer "permissionsPoll".
class PermissionsStep : public OnboardingStepPage {
    Q_OBJECT
public:
    explicit PermissionsStep(OnboardingViewState& viewState, QWidget* parent = nullptr);

    void entered() override;
    void left() override;
    bool isReady() const override;

    // Reads both again; what became granted asks for a reload (the microphone once the sound server has
    // answered).
    void poll();
    // The "Request access" button: checks the keyboard access with the application, logging it.
    void requestAccess();

    QTimer* pollTimer() const { return m_poll; }

private:
    QWidget* makeMicrophoneActions();
    QWidget* makeAccessActions();
    void showPermissions();
    // The sound server's answer arrived: shown, and a microphone that appeared while the step is current
    // asks for a reload.
    void followMicrophone();

    // Made by makeAccessActions() while the row is built, so declared before it.
    TintedLabel* m_accessHint = nullptr;
    KeyHandOverHelp* m_handOver = nullptr;
    QTimer* m_poll;
    PermissionRow* m_microphone;
    PermissionRow* m_access;
    QWidget* m_listening;
    GrowFade* m_listeningFade = nullptr;
    // Whether the microphone counted as granted at the last answer.
    bool m_microphoneGranted = false;
};
