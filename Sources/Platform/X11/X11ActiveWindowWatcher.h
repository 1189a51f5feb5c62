#pragma once

#include "Platform/ActiveWindowWatcher.h"

#include <memory>

class QSocketNotifier;
class X11Connection;

// The active window of the X display: _NET_ACTIVE_WINDOW on the root window, watched on a connection of its
// own. Without a display (or once the connection failed) there is none and nothing is announced.
class X11ActiveWindowWatcher final : public ActiveWindowWatcher {
    Q_OBJECT
public:
    explicit X11ActiveWindowWatcher(QObject* parent = nullptr);
    ~X11ActiveWindowWatcher() override;

    quint32 activeWindow() override;

private:
    void readEvents();
    quint32 readActiveWindow();

    std::unique_ptr<X11Connection> m_display;
    QSocketNotifier* m_notifier = nullptr;
    quint32 m_activeAtom = 0;
    quint32 m_lastSeen = 0;
};
