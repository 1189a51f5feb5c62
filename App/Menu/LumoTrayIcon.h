#pragma once

#include <QIcon>
#include <QObject>
#include <QSystemTrayIcon>

#include <functional>

class AppState;
class Application;
class MenuPopup;
class QAction;
class QMenu;
class WindowRouter;

// The application's icon in the desktop's tray (a StatusNotifier item where the desktop hosts them, an XEmbed
// icon otherwise). Icon and tooltip show whether a dictation is recording ("Lumo" / "Lumo •"). A click opens
// the menu popup under the icon, a second click closes it; the context menu is a plain one (Start/Stop
// dictation, Open Lumo, Settings, Diagnostics, Quit) for trays that never report a click.
//
// Where no tray can show it (DisplaySession::trayReachable: a Wayland desktop without a StatusNotifier host),
// the icon is never shown, and the main window is the way in.
//
// The icon is the first thing Lumo shows: it goes to the tray as soon as the object is made, before the rest
// of the application exists (a plain start has it in the tray even before the application is loaded, and
// hands it over), and what it opens works once attach() has connected it: a click before that is kept and
// opens the popup as soon as attach() has run. The popup comes from the function attach() is given (the
// application has it made before its event loop runs, so that a click only shows it). Until followTheme() it
// shows the bundled drawing: the first look-up in the desktop's icon theme reads every folder of the theme,
// longer than the rest of the icon's start together, and the application asks for it once its start is over.
// Asked for on the event loop's first turns, it ran before a click that had come with the start, whose
// window system events are handled after the events the application posts to itself.
class LumoTrayIcon : public QObject {
    Q_OBJECT
public:
    // Takes `shown` over when the start already put it in the tray, else makes the icon.
    explicit LumoTrayIcon(QSystemTrayIcon* shown = nullptr, QObject* parent = nullptr);
    ~LumoTrayIcon() override;

    // Connects the icon to the application: its recording state, its menu's actions, and the popup that
    // `popup` makes (or gives again) when the icon is clicked.
    void attach(Application& app, WindowRouter& router, std::function<MenuPopup&()> popup);
    // From now on the icon is the icon theme's (iconFor()), for the state attach() connected.
    void followTheme();

    // Whether the desktop has a tray that can show the icon right now.
    static bool isTrayAvailable();
    // The tray's icon, idle or recording: the symbolic icon of the desktop's icon theme by its name, which a
    // tray recolours for its panel, else the bundled copy of the same drawing in a teal that shows on light
    // and dark panels alike.
    static QIcon iconFor(bool recording);

    QSystemTrayIcon& icon() const { return *m_icon; }
    // None until attach().
    QMenu* menu() const { return m_menu; }

private:
    void showRecording(bool recording);
    void onActivated(QSystemTrayIcon::ActivationReason reason);
    void togglePopup();

    std::function<MenuPopup&()> m_popup;
    bool m_clickedBeforeAttach = false;
    QMenu* m_menu = nullptr;
    QSystemTrayIcon* m_icon;
    QAction* m_toggle = nullptr;
    const AppState* m_state = nullptr;
    bool m_followsTheme = false;
};
