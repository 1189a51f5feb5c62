#pragma once

#include "Settings/LumoAppSettings.h"
#include "Settings/LumoCredentialProvider.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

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
    // Stores the trimmed key (an empty one removes it) and posts the credentials-changed notification. A
    // keyring that refuses is logged without the key, shown as the last error, and announces nothing: false.
    bool saveCredential(const QString& value, LumoCredentialProvider provider);
    // The key stored for the provider, empty when there is none; none when the keyring could not be read.
    // The environment is not consulted.
    std::optional<QString> savedCredential(LumoCredentialProvider provider) const;

private:
    AppState& m_state;
    AppServices& m_services;
    DiagnosticsLog& m_log;
};
