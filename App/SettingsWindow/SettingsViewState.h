#pragma once

#include "Intelligence/LumoCLITool.h"
#include "Platform/KeyboardAccess.h"

#include <QList>
#include <QObject>

#include <functional>

// What every page of the settings window shares besides the draft and the key fields: whether the global
// dictation key can work on this desktop (and how the desktop hands it over), and which command-line chat
// tools are installed. Both are read again each time the window is shown.
class SettingsViewState : public QObject {
    Q_OBJECT
public:
    // Answers whether the dictation key can be installed here, and how (the desktop's KeyboardAccess).
    using AccessibilityCheck = std::function<KeyboardAccess()>;

    // `lumoCommand` is how a compositor's key binding runs this program
    // (CompositorBindingLines::lumoCommand).
    SettingsViewState(AccessibilityCheck accessibilityCheck, QString lumoCommand, QObject* parent = nullptr);

    bool accessibilityGranted() const { return m_keyboardAccess.granted; }
    const KeyboardAccess& keyboardAccess() const { return m_keyboardAccess; }
    const QString& lumoCommand() const { return m_lumoCommand; }
    const QList<LumoCLITool>& installedCLITools() const { return m_installedCLITools; }

    // Checks again. When the key can work, lumoSettingsDidChange is posted, so the application installs it
    // again (for a shortcut recorded meanwhile, or a display that has appeared). There is no prompt to show
    // on this desktop: nothing can be granted, only a session with X to log in to.
    void refreshAccessibility();
    // Reads the desktop's answer again without asking for the key to be installed: the desktop said it moved.
    void reloadKeyboardAccess();
    void refreshInstalledCLITools();

Q_SIGNALS:
    void accessibilityGrantedChanged();
    // Any part of the answer moved: the bindings to show, the trigger the desktop assigned.
    void keyboardAccessChanged();
    void installedCLIToolsChanged();

private:
    AccessibilityCheck m_accessibilityCheck;
    QString m_lumoCommand;
    KeyboardAccess m_keyboardAccess;
    QList<LumoCLITool> m_installedCLITools;
};
