#pragma once

#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class ActiveWindowWatcher;
class Application;
class MenuBarContent;
class UpdateChecker;
class WindowRouter;

// The window that the tray icon opens: the menu's content in a frameless panel under the icon. It never
// takes the keyboard focus, so the application the user was in keeps it: a reinsert pastes there, a Stop
// ends a dictation whose text goes there, and the frontmost application captured for app rules is never
// Lumo. For the same reason it cannot close on a key; it closes on a second click of the tray icon, when one
// of its actions opens a window, and when any other window becomes active.
class MenuPopup : public QWidget {
    Q_OBJECT
public:
    // `activeWindows` may be null (no window system to watch): then only Lumo's own windows count.
    MenuPopup(Application& app, WindowRouter& router, UpdateChecker& updater,
              ActiveWindowWatcher* activeWindows, QWidget* parent = nullptr);

    MenuBarContent* content() const { return m_content; }

    // Opens the popup at the tray icon (`icon`, null when the tray does not tell) or at `click`; closes it
    // when it is open.
    void toggle(const QRect& icon, QPoint click);
    void popUp(const QRect& icon, QPoint click);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void fitAndPlace();
    void onActiveWindowChanged();

    MenuBarContent* m_content;
    QPointer<ActiveWindowWatcher> m_activeWindows;
    QRect m_icon;
    QPoint m_click;
    quint32 m_activeAtOpen = 0;
};
