#pragma once

#include <QObject>

class Application;
class MenuPopup;
class QAction;
class QMenu;
class QSystemTrayIcon;
class WindowRouter;

// The application's icon in the desktop's tray (a StatusNotifier item where the desktop hosts them, an XEmbed
// icon otherwise). Icon and tooltip show whether a dictation is recording ("Lumo" / "Lumo •"). A click opens
// the menu popup under the icon, a second click closes it; the context menu is a plain one (Start/Stop
// dictation, Open Lumo, Settings, Diagnostics, Quit) for trays that never report a click.
class LumoTrayIcon : public QObject {
    Q_OBJECT
public:
    LumoTrayIcon(Application& app, WindowRouter& router, MenuPopup& popup, QObject* parent = nullptr);
    ~LumoTrayIcon() override;

    // Whether the desktop has a tray that can show the icon right now.
    static bool isTrayAvailable();

    QSystemTrayIcon& icon() const { return *m_icon; }
    QMenu& menu() const { return *m_menu; }

private:
    void showRecording();

    Application& m_app;
    QMenu* m_menu;
    QSystemTrayIcon* m_icon;
    QAction* m_toggle;
};
