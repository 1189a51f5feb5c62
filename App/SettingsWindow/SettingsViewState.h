#pragma once

#include "LinuxWording.h"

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
    // The desktop's texts of the key; X11's unless set.
    const DesktopWording& wording() const { return m_wording; }
    void setWording(DesktopWording wording) { m_wording = wording; }
    // What "Check again" asks of the application besides the check: the desktop is asked once more
    // (Application::grantKeyboardAccess), and the application installs the key itself once it is there.
    void setAccessRequest(std::function<void()> request) { m_accessRequest = std::move(request); }
    // How the application is asked to reload its configuration (Application::requestReload); none: it is
    // not asked.
    void setReloadRequest(std::function<void()> request) { m_reloadRequest = std::move(request); }
    const QList<LumoCLITool>& installedCLITools() const { return m_installedCLITools; }

    // Checks again. When the key can work, the application is asked to reload, so it installs the key (for a
    // display that has appeared). There is no prompt to show on this desktop: nothing is granted in a pane
    // here.
    void refreshAccessibility();
    // "Check again": the access request asks the desktop once more and the answer is read; without one, as
    // refreshAccessibility().
    void requestAccess();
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
    DesktopWording m_wording = LinuxWording::x11Desktop();
    std::function<void()> m_accessRequest;
    std::function<void()> m_reloadRequest;
    KeyboardAccess m_keyboardAccess;
    QList<LumoCLITool> m_installedCLITools;
};
