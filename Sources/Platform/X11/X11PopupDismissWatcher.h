#pragma once

#include "Platform/PopupDismissWatcher.h"

#include <memory>

// The popup's watch on an X11 desktop: XInput 2 raw button and key presses on the root window, on a
// connection of its own that is open only while watching. A raw event says nothing about where the pointer
// is: the windows under the pointer are asked then, from the root down, and a press on any window made by
// this application's own connection to the display (the popup itself, a tray icon embedded in a panel)
// does not count. The wheel's buttons are no click.
class X11PopupDismissWatcher final : public PopupDismissWatcher {
    Q_OBJECT
public:
    explicit X11PopupDismissWatcher(QObject* parent = nullptr);
    ~X11PopupDismissWatcher() override;

    bool start() override;
    void stop() override;

private:
    void readEvents();
    bool pointerIsOverOwnWindow();

    struct Connection;
    std::unique_ptr<Connection> m_connection;
};
