#pragma once

#include <QObject>

class AppCore;
class QAction;
class QMenu;
class QSystemTrayIcon;
class WindowRouter;

// The application's icon in the desktop's tray (a StatusNotifier item where the desktop hosts them, an XEmbed
// icon otherwise). Icon and tooltip show whether a dictation is recording ("Lumo" / "Lumo •"); the context
// menu is a plain one until the menu popup exists: Start/Stop dictation, Open Lumo, Settings, Diagnostics,
// Quit. A click opens the main window.
class LumoTrayIcon : public QObject {
    Q_OBJECT
public:
    LumoTrayIcon(AppCore& core, WindowRouter& router, QObject* parent = nullptr);
    ~LumoTrayIcon() override;

    // Whether the desktop has a tray that can show the icon right now.
    static bool isTrayAvailable();

    QSystemTrayIcon& icon() const { return *m_icon; }
    QMenu& menu() const { return *m_menu; }

private:
    void showRecording();

    AppCore& m_core;
    QMenu* m_menu;
    QSystemTrayIcon* m_icon;
    QAction* m_toggle;
};
