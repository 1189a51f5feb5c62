#pragma once

#include "Settings/LumoAppSettings.h"
#include "Settings/LumoCredentialProvider.h"

#include "DictationHistory/DictationHistoryItem.h"
#include "Intelligence/DictationMode.h"
#include "Platform/DesktopWording.h"
#include "Platform/KeyboardAccess.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>

class AppState;
class DesktopApplications;
class DiagnosticsLog;

// The running application as the windows see it: the state they bind to, and one call for each thing the
// user can ask of it. How a call is carried out (the engine configuration, the coalesced reloads, the
// dictation key, the stores) stays behind it: AppCore is the one implementation, and a window holds nothing
// more than this.
class Application {
public:
    virtual ~Application() = default;

    // What every window shows and follows. Only the application writes it: a window asks it below.
    virtual const AppState& state() const = 0;
    // The diagnostics log: the Diagnostics window shows it, and a window notes there what the user asked for.
    virtual DiagnosticsLog& log() const = 0;

    // The menu's Start/Stop dictation; answered on the next turn of the event loop.
    virtual void toggleDictation() = 0;
    // The dictation key going down and up, and Esc, as a desktop reports them when it keeps the key to itself
    // and runs `lumo --dictation` from its own key binding; answered on the next turn of the event loop. The
    // cancel is Esc's: the recording, or else the newest dictation being forged.
    virtual void pressDictationKey() = 0;
    virtual void releaseDictationKey() = 0;
    virtual void cancelDictation() = 0;
    // A key binding's `lumo --dictation ...` reached the application: the user's binding works, which is
    // what tells the access on a desktop where it cannot be asked beforehand.
    virtual void noteKeyBindingUsed() = 0;

    // Applies `change` to the settings in force, stores them and announces the change, which reloads the
    // configuration (once the dictation under way has ended). The one way a window changes the settings
    // record: every change starts from the settings in force, so none undoes another.
    virtual void updateSettings(const std::function<void(LumoAppSettings&)>& change) = 0;
    // Makes the mode the selected one and stores it; nothing is reloaded for that.
    virtual void selectMode(const DictationMode& mode) = 0;
    // Whether the mode can run now; answered from memory, never from the keyring.
    virtual bool isModeReady(const DictationMode& mode) const = 0;
    // Whether a key for the provider is in the keyring or the environment; answered from memory, never from
    // the keyring (a key not asked about yet is looked up in the background, and CredentialPresence::changed
    // says when it is known).
    virtual bool hasCredential(LumoCredentialProvider provider) const = 0;

    // Stores the trimmed key in the keyring (an empty one removes it) and announces it. The keyring is asked
    // off the main thread, which goes on meanwhile. Throws LumoKeychainError, with the last error saying why,
    // when the keyring refused or did not answer in time (kind() tells which): one that did not answer may
    // still carry the request out once it answers again, and KeyringStatus::changed() says when it does.
    [[nodiscard]] virtual QCoro::Task<void> saveCredential(QString value,
                                                           LumoCredentialProvider provider) = 0;
    // The key stored for the provider, read off the main thread; empty when there is none. Throws
    // LumoKeychainError when the keyring could not be read.
    [[nodiscard]] virtual QCoro::Task<QString> savedCredential(LumoCredentialProvider provider) const = 0;

    // Pastes the item's text at the cursor and makes it the last transcript.
    virtual void reinsertTranscript(const DictationHistoryItem& item) = 0;
    // A window's own answer to what the user asked of it, in the status line: a reinsert that waits for the
    // user's return to another application, or that gave up.
    virtual void showStatus(const QString& status) = 0;
    // Start the removal and return at once; the history follows when the store has finished.
    virtual void deleteHistoryItem(const DictationHistoryItem& item) = 0;
    virtual void clearHistory() = 0;

    // The desktop's own texts of the dictation key.
    virtual const DesktopWording& wording() const = 0;
    // Whether the dictation key can work in this session. Quiet and cheap: for a window that shows it.
    virtual bool checkKeyboardAccess() const = 0;
    // The whole answer, for the windows that say how the key reaches Lumo in this session (the trigger the
    // desktop assigned, the compositor lines to copy). AppState's keyboardAccessChanged says when it moved.
    virtual KeyboardAccess keyboardAccess() const = 0;
    // "Grant access": checks again (logged; the status says what to do when it is missing) and, when access
    // is there, reloads the configuration, which installs the dictation key once no dictation is under way.
    // Returns whether access is there.
    virtual bool grantKeyboardAccess() = 0;
    // Asks the sound server again for the microphone, off the main thread; the answer reaches AppState when
    // it comes.
    virtual void recheckMicrophone() = 0;
    // Reloads the configuration once the event loop comes round (many requests make one reload).
    virtual void requestReload() = 0;
    // "Try again" on the preparation of the on-device model.
    virtual void retryModelPreparation() = 0;
    // The applications of the desktop, for choosing the application of a mode rule.
    virtual std::shared_ptr<DesktopApplications> applications() const = 0;
};
