#pragma once

#include "Onboarding/OnboardingStepMachine.h"
#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoSpeechBackendChoice.h"

#include "Intelligence/LumoCLITool.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QUuid>

class Application;
class AppState;
class OnboardingDraft;
class WhisperKitModelDownloads;

// What the steps of the first-run guide share while it is on screen: the user's choices so far, the guide's
// own draft, the permissions the poll found, and which providers have a key. It lives as long as one showing
// of the guide; a new showing starts from the stored settings again.
//
// Readiness (may the primary button be pressed) is computed from this state, the application's state and a
// few checks of the disk. Whatever may change it is announced once, as readinessInputsChanged(): the steps
// redraw what they show from readiness, and the frame enables its primary button again.
class OnboardingViewState : public QObject {
    Q_OBJECT
public:
    OnboardingViewState(Application& app, WhisperKitModelDownloads& downloads, QObject* parent = nullptr);

    Application& app() const { return m_app; }
    AppState& state() const;
    WhisperKitModelDownloads& downloads() const { return m_downloads; }
    OnboardingDraft& draft() const { return *m_draft; }

    // Takes the stored settings, the keys and the installed tools as they are now: each time the guide
    // comes into view.
    void synchronise();

    LumoSpeechBackendChoice selectedEngine() const { return m_selectedEngine; }
    void setSelectedEngine(LumoSpeechBackendChoice engine);
    QUuid selectedModeID() const { return m_selectedModeID; }
    void setSelectedModeID(const QUuid& modeID);
    OnboardingStepMachine::Choices choices() const { return {m_selectedModeID, m_selectedEngine}; }
    const QList<LumoCLITool>& installedCLITools() const { return m_installedCLITools; }

    // The text of the setup step's key field; set from the keyring, never from the environment.
    const QString& engineAPIKey() const { return m_engineAPIKey; }
    void setEngineAPIKey(const QString& key);
    // The selected engine's stored key into the key field (empty for a local engine).
    void loadEngineAPIKey();

    // The desktop offers what the global key needs (the stand-in for the Accessibility trust).
    bool accessibilityGranted() const { return m_accessibilityGranted; }
    void setAccessibilityGranted(bool granted);
    // The sound server offers a microphone, as the dictation flow checks it.
    bool microphoneGranted() const;
    bool bothPermissionsGranted() const;

    // A key for the provider is in the keyring, else in the environment or a .env file. Answered from what
    // refreshCredentials() read last, so drawing never reads the keyring.
    bool hasCredential(LumoCredentialProvider provider) const;
    void refreshCredentials();

    // Whether the engine can take a dictation now: its key is there, the Zizive runtime and model are
    // installed, or the draft's on-device model is downloaded.
    bool engineReady(LumoSpeechBackendChoice engine) const;

    // Whether steps animate what they reveal; off with the frame's transitions (tests, screenshots).
    bool animates() const { return m_animates; }
    void setAnimates(bool animates) { m_animates = animates; }

    // The guide was finished or skipped: the draft keeps nothing more.
    void close();
    bool isClosed() const;

public Q_SLOTS:
    // For a step whose readiness changed through something only it sees (its own poll, a re-check).
    void requestReadinessCheck();

Q_SIGNALS:
    void selectedEngineChanged();
    void selectedModeIDChanged();
    void engineAPIKeyChanged();
    void accessibilityGrantedChanged();
    void credentialsChanged();
    void readinessInputsChanged();

private:
    Application& m_app;
    WhisperKitModelDownloads& m_downloads;
    OnboardingDraft* m_draft;
    LumoSpeechBackendChoice m_selectedEngine = LumoSpeechBackendChoice::localWhisperKit;
    QUuid m_selectedModeID;
    QList<LumoCLITool> m_installedCLITools;
    QString m_engineAPIKey;
    bool m_accessibilityGranted = false;
    bool m_animates = true;
    QSet<LumoCredentialProvider> m_providersWithKey;
};
