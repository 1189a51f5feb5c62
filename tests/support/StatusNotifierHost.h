#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

#include <memory>

class StatusNotifierWatcher;

// A desktop panel's tray as StatusNotifier items see it, on the test's session bus for as long as the object
// lives: the watcher that items register with, saying that a host shows them. Headless sway has no panel,
// and Debian has no tray host that runs without a screen; this plays the part of one (the documented
// org.kde.StatusNotifierWatcher interface) and clicks an item as a user clicks its icon.
class StatusNotifierHost : public QObject {
    Q_OBJECT
public:
    StatusNotifierHost();
    ~StatusNotifierHost() override;

    // Whether the watcher's name is ours on the bus.
    bool isRegistered() const { return m_registered; }
    // Waits until an item has registered; false when none did within the test's limit.
    bool waitForItem();
    // A left click on the registered item's icon (its Activate method); false when the item did not answer.
    bool click();

private:
    std::unique_ptr<QDBusConnection> m_bus;
    std::unique_ptr<StatusNotifierWatcher> m_watcher;
    bool m_registered = false;
};
