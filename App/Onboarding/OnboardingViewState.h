#pragma once

#include "Onboarding/OnboardingStepMachine.h"
#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoKeychainError.h"
#include "Settings/LumoSpeechBackendChoice.h"
#include "SettingsWindow/ApiKeyFields.h"

#include "Foundation/CancellationToken.h"
#include "Intelligence/LumoCLITool.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUuid>

#include <optional>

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
    ~OnboardingViewState() override;

    Application& app() const { return m_app; }
    const AppState& state() const;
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
    // Empties the key field, then puts the selected engine's stored key into it once the keyring has
    // answered, off the main thread (the field stays empty for a local engine). Text typed meanwhile stays.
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

    // The line the setup step shows under the key field: what the keyring is doing with the provider's key
    // (reading, saving) or could not do, else the check with the provider of a key saved on the setup step
    // (none before a save). Then what the provider said of the key in use now (none while its check runs).
    // A key that would replace it and is being checked, or that the provider refused and was not stored,
    // leaves the verdict of the key in use as it was. A key from an earlier run or from the environment was
    // not checked here: no verdict.
    std::optional<QString> keyStatus(LumoCredentialProvider provider) const;
    std::optional<ApiKeyFields::Verdict> keyVerdict(LumoCredentialProvider provider) const;
    bool keyAccepted(LumoCredentialProvider provider) const
    {
        return keyVerdict(provider) == ApiKeyFields::Verdict::accepted;
    }
    // The provider refused the key that was checked last: the key in use, or one kept out of the keyring.
    bool keyRefused(LumoCredentialProvider provider) const;
    // A key is there and the provider has not refused it: what a step needs to go on.
    bool hasUsableKey(LumoCredentialProvider provider) const;
    // The setup step's Save: stores the trimmed key (a blank one removes the stored key), off the main
    // thread, and checks it with its provider. A key already there (in the keyring or the environment) is
    // replaced only once the provider has not refused the new one. A check still running for an earlier
    // key is dropped when it ends.
    void saveKey(LumoCredentialProvider provider, const QString& key);

    // Whether the engine can take a dictation now: its key is there and its provider has not refused it, the
    // Zizive runtime and model are installed, or the draft's on-device model is downloaded.
    bool engineReady(LumoSpeechBackendChoice engine) const;

    // Whether steps animate what they reveal; off with the frame's transitions (tests, screenshots) and
    // while the desktop asks for reduced motion.
    bool animates() const;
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
    // keyStatus() or keyVerdict() changed.
    void keyStatusChanged();
    void readinessInputsChanged();

private:
    struct KeyCheck {
        QString key;
        std::optional<QString> status;
        std::optional<ApiKeyFields::Verdict> verdict;
        // The key checked is the one stored: false while a replacing key waits for its check, and for one
        // the provider refused (the key there before stays).
        bool stored = false;
        // While the key checked is not the one stored: what the provider said of the key in use.
        std::optional<ApiKeyFields::Verdict> keptVerdict;
    };
    static QCoro::Task<void> check(QPointer<OnboardingViewState> self, LumoCredentialProvider provider,
                                   QString key, CancellationToken token);
    // The key field's read: `keepsText` leaves the field as it is even if nobody typed since it was asked.
    void readEngineAPIKey(bool keepsText);
    static QCoro::Task<void> readKey(QPointer<OnboardingViewState> self, LumoCredentialProvider provider,
                                     quint64 question, QString text, bool keepsText);
    // Stores `key` (none: removes the stored one); afterwards, a stored key that was new is checked.
    static QCoro::Task<void> store(QPointer<OnboardingViewState> self, LumoCredentialProvider provider,
                                   QString key, quint64 question);
    void startCheck(LumoCredentialProvider provider, const QString& key, bool stored);
    // What the keyring answered to the question numbered `question`: none when it stored the key.
    void answerSave(LumoCredentialProvider provider, quint64 question,
                    const std::optional<LumoKeychainError>& failure, bool removal);
    void setKeyringStatus(LumoCredentialProvider provider, const std::optional<QString>& status);
    void followKeyring();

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
    QMap<LumoCredentialProvider, KeyCheck> m_keyChecks;
    // Per provider: what the keyring is doing with the key or could not do, the number of the last
    // question asked of it (only its answer is shown), and what it was last found or made to hold.
    QMap<LumoCredentialProvider, QString> m_keyringStatus;
    QMap<LumoCredentialProvider, quint64> m_keyQuestions;
    QMap<LumoCredentialProvider, QString> m_storedKeys;
    // Cancelled with the guide: nobody is left to show a result.
    CancellationToken m_checks;
};
