#pragma once

#include "Platform/DesktopApplications.h"
#include "Platform/DesktopEntryNames.h"

#include <memory>

class X11Connection;

// The desktop's applications read from the X display: the window manager's active window and client list
// (EWMH), each window's WM_CLASS class as the bundle identifier, and the name from its desktop entry.
// Connects on first use and again after the connection has failed; without a display there are none.
class X11DesktopApplications final : public DesktopApplications {
public:
    X11DesktopApplications();
    ~X11DesktopApplications() override;

    std::optional<DesktopApplication> frontmost() override;
    QList<DesktopApplication> running() override;

private:
    X11Connection* display();
    std::optional<DesktopApplication> applicationOf(quint32 window);

    std::unique_ptr<X11Connection> m_display;
    DesktopEntryNames m_names;
};
