#include "Core/SettingsOperations.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "DisplayTexts.h"
#include "Settings/LumoNotificationNames.h"

#include "Platform/NotificationCenter.h"

SettingsOperations::SettingsOperations(AppState& state, AppServices& services, DiagnosticsLog& log,
                                       QObject* parent)
    : QObject(parent)
    , m_state(state)
    , m_services(services)
    , m_log(log)
{
}

void SettingsOperations::updateSettings(const std::function<void(LumoAppSettings&)>& change)
{
    LumoAppSettings settings = m_state.settings();
    change(settings);
    m_state.setSettings(settings);
    m_services.settingsStore.save(settings);
    NotificationCenter::instance().post(lumoSettingsDidChange());
}

void SettingsOperations::selectMode(const DictationMode& mode)
{
    if (m_state.settings().selectedModeID == mode.id) {
        return;
    }
    LumoAppSettings settings = m_state.settings();
    settings.selectedModeID = mode.id;
    m_state.setSettings(settings);
    m_services.settingsStore.save(settings);
    m_log.log(QStringLiteral("Selected mode: ") + mode.name);
    if (m_state.isRecording() && !m_state.activeModeOverride() && !m_state.activeAppRuleMode()) {
        m_state.hudState()->setModeTitle(DisplayTexts::displayTitle(mode));
        m_state.hudState()->setModeSymbol(mode.symbolName);
    }
}

bool SettingsOperations::saveCredential(const QString& value, LumoCredentialProvider provider)
{
    const QString trimmed = value.trimmed();
    m_log.addSecret(trimmed);
    try {
        m_services.credentialStore.saveCredential(trimmed, provider);
    } catch (const LumoError& error) {
        const QString name = LumoCredentialProviders::facts(provider).caseName;
        m_log.log(QStringLiteral("Credential save failed for %1: %2").arg(name, error.description()));
        //: Last error when the keyring refuses to store an API key; %1 is the keyring's reason
        m_state.setLastError(
            tr("The API key could not be saved in the keyring: %1").arg(error.description()));
        return false;
    }
    NotificationCenter::instance().post(lumoCredentialsDidChange());
    return true;
}

std::optional<QString> SettingsOperations::savedCredential(LumoCredentialProvider provider) const
{
    try {
        return m_services.credentialStore.credential(provider).value_or(QString());
    } catch (const LumoError&) {
        return std::nullopt;
    }
}
