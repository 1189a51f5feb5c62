#pragma once

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

class X11Connection;

// Reading the desktop's windows the way window managers publish them (ICCCM and EWMH properties). Every
// function answers "none" (0, empty, nullopt) for a window that has gone or a property that is missing.
namespace X11Windows {

struct WindowClass {
    QString instance;
    QString className;
};

// The window the keyboard focus is in right now (0 when the focus is nowhere or follows the pointer).
quint32 inputFocus(X11Connection& x);
// The application window the user works in: the window manager's _NET_ACTIVE_WINDOW, else the top-level
// that holds the input focus.
quint32 frontmostWindow(X11Connection& x);
// The window itself or its nearest ancestor that names its application (WM_CLASS): the client's top-level.
quint32 topLevel(X11Connection& x, quint32 window);
// The application windows the window manager lists (_NET_CLIENT_LIST), oldest first.
QList<quint32> clientList(X11Connection& x);

std::optional<WindowClass> windowClass(X11Connection& x, quint32 window);
// Panels, docks and the desktop background: windows of the desktop itself rather than of an application.
bool isDesktopShell(X11Connection& x, quint32 window);
// Whether this very process made the window (its _NET_WM_PID on this machine).
bool belongsToThisProcess(X11Connection& x, quint32 window);

} // namespace X11Windows
