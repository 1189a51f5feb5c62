#include "SettingsWindow/SettingsViewState.h"

#include "Intelligence/CLIChatClient.h"

SettingsViewState::SettingsViewState(AccessibilityCheck accessibilityCheck, QString lumoCommand,
                                     QObject* parent)
    : QObject(parent)
    , m_accessibilityCheck(std::move(accessibilityCheck))
    , m_lumoCommand(std::move(lumoCommand))
{
}

void SettingsViewState::requestAccess()
{
    if (!m_accessRequest) {
        refreshAccessibility();
        return;
    }
    m_accessRequest();
    reloadKeyboardAccess();
}

void SettingsViewState::refreshAccessibility()
{
    reloadKeyboardAccess();
    if (m_keyboardAccess.granted && m_reloadRequest) {
        m_reloadRequest();
    }
}

void SettingsViewState::reloadKeyboardAccess()
{
    const KeyboardAccess access = m_accessibilityCheck();
    const bool grantedMoved = access.granted != m_keyboardAccess.granted;
    const bool moved = grantedMoved || access.problem != m_keyboardAccess.problem ||
                       access.compositorBindings != m_keyboardAccess.compositorBindings ||
                       access.customShortcut != m_keyboardAccess.customShortcut ||
                       access.assignedTrigger != m_keyboardAccess.assignedTrigger ||
                       access.missing != m_keyboardAccess.missing;
    m_keyboardAccess = access;
    if (grantedMoved) {
        Q_EMIT accessibilityGrantedChanged();
    }
    if (moved) {
        Q_EMIT keyboardAccessChanged();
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
