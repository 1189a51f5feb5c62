#pragma once

#include "X11Windows.h"

#include <QProcess>

// A system tray host (trayer) on the test's X display for as long as the object lives, as a desktop's panel
// offers one: the tray icons it embeds become windows inside its own.
class TrayHost {
public:
    TrayHost() = default;
    // Ends the host.
    ~TrayHost();
    TrayHost(const TrayHost&) = delete;
    TrayHost& operator=(const TrayHost&) = delete;

    // Starts the host and waits until it owns the screen's tray selection; false when it did not get there
    // within the test's limit.
    bool start();

    // Whether `window` is a tray icon: it lies inside a tray host's window (any host's, on `windows`'
    // display).
    static bool embeds(X11Windows& windows, quint32 window);

private:
    QProcess m_process;
    X11Windows m_windows;
};
