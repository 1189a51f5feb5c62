#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>
#include <optional>

// Looks at the test's X display the way a window manager or a tray sees it: top-level client windows by
// WM_CLASS and title, whether they are viewable, what a tray host has embedded, and asks a window to close
// as its close button would. Every call returns once the server has answered.
class X11Windows {
public:
    // Connects to $DISPLAY; isConnected() says whether that worked.
    X11Windows();
    ~X11Windows();
    X11Windows(const X11Windows&) = delete;
    X11Windows& operator=(const X11Windows&) = delete;

    bool isConnected() const;

    // Every window in the tree (depth first) whose WM_CLASS class is `windowClass`.
    QList<quint32> windowsOfClass(const QString& windowClass);
    // The viewable windows of that class whose title (_NET_WM_NAME, else WM_NAME) is `title`.
    QList<quint32> viewableWindows(const QString& windowClass, const QString& title);
    // Whether `window` is mapped and every window above it is too.
    bool isViewable(quint32 window);
    // Whether the window manager leaves `window` alone: menus and other popups are such windows.
    bool isOverrideRedirect(quint32 window);
    // Whether `window` lies somewhere below `ancestor` in the window tree.
    bool isDescendant(quint32 window, quint32 ancestor);
    // Where the window is on the screen (its position relative to the root window and its size).
    std::optional<QRect> geometryOnScreen(quint32 window);
    // The mean lightness (HSL, 0 black to 1 white) of what `window` shows on the screen now; none when it
    // cannot be read (not mapped, gone, or of a depth other than the screen's 24 bits).
    std::optional<double> shownLightness(quint32 window);
    // The sizes of the icon images the window gives the window manager (_NET_WM_ICON).
    QList<QSize> iconSizes(quint32 window);
    // The innermost viewable window under the pointer, which a click there goes to; 0 for none.
    quint32 windowUnderPointer();
    // The window the window manager names active (_NET_ACTIVE_WINDOW); 0 for none.
    quint32 activeWindow();
    // Asks the window manager to make the window active, as a taskbar does when it is clicked.
    void requestActivation(quint32 window);
    // The owner of the screen's system tray selection (_NET_SYSTEM_TRAY_S0), if a tray host runs.
    std::optional<quint32> trayOwner();
    // Sends WM_DELETE_WINDOW, as a window manager does for the close button.
    void requestClose(quint32 window);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};
