#pragma once

#include <QSystemTrayIcon>
#include <QVariant>

// A click on the icon that the start put in the tray, made before the application listens to the icon: the
// start lets the tray host take the icon while the application is not loaded yet, and a click that came then
// would be gone. The start remembers it on the icon, and the application takes it over with the icon. Only
// here, in the header, because the start is built without the rest of the application.
namespace TrayIconHandover {

inline constexpr char clickedProperty[] = "lumoClickedBeforeHandover";

// For the start, once the icon is shown.
inline void rememberClicks(QSystemTrayIcon& icon)
{
    QObject::connect(&icon, &QSystemTrayIcon::activated, &icon,
                     [&icon](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                             icon.setProperty(clickedProperty, true);
                         }
                     });
}

// For the application, as it takes the icon over: whether a click came meanwhile. The start's listener goes.
inline bool takeClick(QSystemTrayIcon& icon)
{
    QObject::disconnect(&icon, &QSystemTrayIcon::activated, &icon, nullptr);
    return icon.property(clickedProperty).toBool();
}

} // namespace TrayIconHandover
