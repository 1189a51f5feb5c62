#include "SettingsWindow/SettingsViewState.h"

#include "Settings/LumoNotificationNames.h"

#include "Intelligence/CLIChatClient.h"
#include "Platform/NotificationCenter.h"

SettingsViewState::SettingsViewState(AccessibilityCheck accessibilityCheck, QObject* parent)
    : QObject(parent)
    , m_accessibilityCheck(std::move(accessibilityCheck))
{
}

void SettingsViewState::refreshAccessibility()
{
    const bool granted = m_accessibilityCheck();
    if (granted != m_accessibilityGranted) {
        m_accessibilityGranted = granted;
        Q_EMIT accessibilityGrantedChanged();
    }
    if (granted) {
        NotificationCenter::instance().post(lumoSettingsDidChange());
    }
}

void SettingsViewState::refreshInstalledCLITools()
{
    QList<LumoCLITool> tools = CLIChatClient::detectInstalledTools();
    if (tools != m_installedCLITools) {
        m_installedCLITools = std::move(tools);
        Q_EMIT installedCLIToolsChanged();
    }
}
