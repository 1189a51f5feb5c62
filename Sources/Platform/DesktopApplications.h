#pragma once

#include <QList>
#include <QString>

#include <optional>

// One application on the desktop as the rest of the system knows it. `bundleID` is what app rules match
// (exactly, case included) and what the history and the application list key on: the window class of the
// application's window (WM_CLASS), which every toolkit sets and which stays the same across the
// application's windows and documents. `name` is what the user reads: the application's desktop entry name,
// or the class itself. Never a window title: that would put document names into the history.
struct DesktopApplication {
    QString bundleID;
    QString name;
    // One of this program's own windows.
    bool isThisProcess = false;

    friend bool operator==(const DesktopApplication&, const DesktopApplication&) = default;
};

// The applications of the user's desktop session.
class DesktopApplications {
public:
    virtual ~DesktopApplications() = default;

    // The application of the window the user works in (the window manager's active window, else the
    // window holding the keyboard focus); none when there is none or it does not name its application.
    virtual std::optional<DesktopApplication> frontmost() = 0;
    // The applications with a window on the desktop, one entry per bundle identifier, in the order the
    // window manager lists their windows (oldest first). Panels and the desktop background are left out.
    virtual QList<DesktopApplication> running() = 0;
};
