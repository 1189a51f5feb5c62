#pragma once

#include "Settings/LumoAppSettings.h"
#include "Settings/LumoCredentialProvider.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoKeychainError.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class AppState;
class DiagnosticsLog;
struct AppServices;

// How the windows and the first-run guide change the settings and API keys through the application: each
// write is stored and announced, and the announcement reloads the configuration. Choosing the selected mode
// is the one write that is not announced: nothing needs to be reloaded for it.
class SettingsOperations : public QObject {
    Q_OBJECT
public:
    SettingsOperations(AppState& state, AppServices& services, DiagnosticsLog& log,
                       QObject* parent = nullptr);

    // Applies `change` to a copy of the settings, makes it the settings in force, stores it and posts the
    // settings-changed notification (also when nothing changed).
    void updateSettings(const std::function<void(LumoAppSettings&)>& change);
    // Makes the mode the selected one and stores the settings, without the notification. A recording whose
    // mode no digit or application rule chose shows the new mode in the HUD at once.
    void selectMode(const DictationMode& mode);
    // Stores the trimmed key (an empty one removes it), off the main thread, and posts the
    // credentials-changed notification. A keyring that refuses or does not answer is logged without the key,
    // shown as the last error, announces nothing and throws the keyring's LumoKeychainError.
    [[nodiscard]] QCoro::Task<void> saveCredential(QString value, LumoCredentialProvider provider);
    // The key stored for the provider, read off the main thread; empty when there is none. Throws
    // LumoKeychainError when the keyring could not be read. The environment is not consulted.
    [[nodiscard]] QCoro::Task<QString> savedCredential(LumoCredentialProvider provider) const;

private:
    static QCoro::Task<void> save(QPointer<SettingsOperations> self, LumoKeychainCredentialStore store,
                                  QString key, LumoCredentialProvider provider);
    void reportFailedSave(LumoCredentialProvider provider, bool removal, const LumoKeychainError& error);

    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
};
