#include "Platform/X11/X11DesktopApplications.h"

#include "Platform/X11/X11Connection.h"
#include "Platform/X11/X11Windows.h"

#include <QSet>

X11DesktopApplications::X11DesktopApplications() = default;
X11DesktopApplications::~X11DesktopApplications() = default;

X11Connection* X11DesktopApplications::display()
{
    if (!m_display || !m_display->isOpen()) {
        m_display = std::make_unique<X11Connection>();
    }
    return m_display->isOpen() ? m_display.get() : nullptr;
}

std::optional<DesktopApplication> X11DesktopApplications::frontmost()
{
    X11Connection* x = display();
    if (!x) {
        return std::nullopt;
    }
    return applicationOf(X11Windows::frontmostWindow(*x));
}

QList<DesktopApplication> X11DesktopApplications::running()
{
    X11Connection* x = display();
    if (!x) {
        return {};
    }
    QList<DesktopApplication> applications;
    QSet<QString> seen;
    for (const quint32 window : X11Windows::clientList(*x)) {
        if (X11Windows::isDesktopShell(*x, window)) {
            continue;
        }
        std::optional<DesktopApplication> application = applicationOf(window);
        if (application && !seen.contains(application->bundleID)) {
            seen.insert(application->bundleID);
            applications.append(std::move(*application));
        }
    }
    return applications;
}

// The one identity function behind app rules, the history's application name and the application list.
std::optional<DesktopApplication> X11DesktopApplications::applicationOf(quint32 window)
{
    X11Connection& x = *m_display;
    const std::optional<X11Windows::WindowClass> windowClass = X11Windows::windowClass(x, window);
    if (!windowClass || windowClass->className.isEmpty()) {
        return std::nullopt;
    }
    const QString& bundleID = windowClass->className;
    return DesktopApplication{bundleID, m_names.nameForWindowClass(bundleID).value_or(bundleID),
                              X11Windows::belongsToThisProcess(x, window)};
}
