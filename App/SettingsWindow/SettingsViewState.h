#pragma once

#include "Intelligence/LumoCLITool.h"

#include <QList>
#include <QObject>

#include <functional>

// What every page of the settings window shares besides the draft and the key fields: whether the global
// dictation key can work on this desktop, and which command-line chat tools are installed. Both are read
// again each time the window is shown.
class SettingsViewState : public QObject {
    Q_OBJECT
public:
    // Answers whether the dictation key can be installed here (the desktop's KeyboardAccess).
    using AccessibilityCheck = std::function<bool()>;

    explicit SettingsViewState(AccessibilityCheck accessibilityCheck, QObject* parent = nullptr);

    bool accessibilityGranted() const { return m_accessibilityGranted; }
    const QList<LumoCLITool>& installedCLITools() const { return m_installedCLITools; }

    // Checks again. When the key can work, lumoSettingsDidChange is posted, so the application installs it
    // again (for a shortcut recorded meanwhile, or a display that has appeared). There is no prompt to show
    // on this desktop: nothing can be granted, only a session with X to log in to.
    void refreshAccessibility();
    void refreshInstalledCLITools();

Q_SIGNALS:
    void accessibilityGrantedChanged();
    void installedCLIToolsChanged();

private:
    AccessibilityCheck m_accessibilityCheck;
    bool m_accessibilityGranted = false;
    QList<LumoCLITool> m_installedCLITools;
};
