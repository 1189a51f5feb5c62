#include "Core/SettingsOperations.h"

#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "DisplayTexts.h"
#include "LinuxWording.h"
#include "Settings/LumoNotificationNames.h"

#include "Platform/NotificationCenter.h"

namespace {
QCoro::Task<QString> read(LumoKeychainCredentialStore store, LumoCredentialProvider provider)
{
    const std::optional<QString> stored = co_await store.readCredential(provider);
    co_return stored.value_or(QString());
}
} // namespace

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

QCoro::Task<void> SettingsOperations::saveCredential(QString value, LumoCredentialProvider provider)
{
    QString trimmed = value.trimmed();
    m_log.addSecret(trimmed);
    return save(this, m_services.credentialStore, std::move(trimmed), provider);
}

QCoro::Task<void> SettingsOperations::save(QPointer<SettingsOperations> self,
                                           LumoKeychainCredentialStore store, QString key,
                                           LumoCredentialProvider provider)
{
    std::optional<LumoKeychainError> failure;
    try {
        co_await store.saveCredential(key, provider);
    } catch (const LumoKeychainError& error) {
        failure = error;
    }
    if (failure) {
        if (self) {
            self->reportFailedSave(provider, key.isEmpty(), *failure);
        }
        throw *failure;
    }
    if (self) {
        NotificationCenter::instance().post(lumoCredentialsDidChange());
    }
}

void SettingsOperations::reportFailedSave(LumoCredentialProvider provider, bool removal,
                                          const LumoKeychainError& error)
{
    const QString name = LumoCredentialProviders::facts(provider).caseName;
    m_log.log(QStringLiteral("Credential save failed for %1: %2").arg(name, error.description()));
    if (error.kind() == KeyringError::Kind::notAnswering) {
        // The request went out and may still be carried out: the keyring is read again once it answers.
        m_state.setLastError(removal ? LinuxWording::keyringMayStillRemoveKeyError()
                                     : LinuxWording::keyringMayStillSaveKeyError());
        return;
    }
    //: Last error when the keyring refuses to store an API key; %1 is the keyring's reason
    m_state.setLastError(tr("The API key could not be saved in the keyring: %1").arg(error.description()));
}

QCoro::Task<QString> SettingsOperations::savedCredential(LumoCredentialProvider provider) const
{
    return read(m_services.credentialStore, provider);
}
