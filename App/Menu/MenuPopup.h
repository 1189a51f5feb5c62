#pragma once

#include <QElapsedTimer>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QWidget>

class ActiveWindowWatcher;
class Application;
struct DictationHistoryItem;
class PopupDismissWatcher;
class MenuBarContent;
class UpdateChecker;
class WindowRouter;

// The window that the tray icon opens: the menu's content in a frameless panel under the icon. It never
// takes the keyboard focus where the desktop lets it decline, so the application the user was in keeps it: a
// reinsert pastes there, a Stop ends a dictation whose text goes there, and the frontmost application
// captured for app rules is never Lumo. A Wayland desktop gives it the keyboard all the same: a reinsert then
// closes the popup and pastes once the window that was in front when it opened has the keyboard back (the
// desktop's keyboard holder tells), and where that cannot be known, copies the text and says so. It closes
// on a second click of the tray icon, when one of its actions opens a window, when any other window becomes
// active, and, told by a watch that only listens, on a click anywhere outside Lumo's own windows and on Esc.
class MenuPopup : public QWidget {
    Q_OBJECT
public:
    // `activeWindows` may be null (no window system to watch): then only Lumo's own windows count. Without
    // a `dismissWatcher` no click outside and no Esc is seen. `keyboardHolder` (DesktopServices) may be null.
    MenuPopup(Application& app, WindowRouter& router, UpdateChecker& updater,
              ActiveWindowWatcher* activeWindows, PopupDismissWatcher* dismissWatcher,
              ActiveWindowWatcher* keyboardHolder = nullptr, QWidget* parent = nullptr);

    MenuBarContent* content() const { return m_content; }

    // Does ahead what opening the popup does first, all but showing it: its texts laid out and its window
    // made. The first click then only places and shows it.
    void prepare();
    // Opens the popup at the tray icon (`icon`, null when the tray does not tell) or at `click`; closes it
    // when it is open.
    void toggle(const QRect& icon, QPoint click);
    void popUp(const QRect& icon, QPoint click);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void fitToContent();
    void fitAndPlace();
    void onActiveWindowChanged();
    void onClickedElsewhere();
    void reinsert(const DictationHistoryItem& item);

    Application& m_app;
    WindowRouter& m_router;
    MenuBarContent* m_content;
    QPointer<ActiveWindowWatcher> m_activeWindows;
    QPointer<ActiveWindowWatcher> m_keyboardHolder;
    QPointer<PopupDismissWatcher> m_dismissWatcher;
    // Since when the popup is closed by a click outside it. A tray that draws its icon itself (a
    // StatusNotifier host) reports a click on the icon after that click has already closed the popup.
    QElapsedTimer m_closedByClick;
    QRect m_icon;
    QPoint m_click;
    quint32 m_activeAtOpen = 0;
    // The window that held the keyboard when the popup opened; 0 when not known.
    quint32 m_keyboardAtOpen = 0;
};
