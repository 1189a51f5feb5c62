#include "StatusNotifierHost.h"

#include "TestWait.h"

#include <QDBusMessage>
#include <QStringList>
#include <QTest>

namespace {
const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString watcherPath = QStringLiteral("/StatusNotifierWatcher");
const QString itemPath = QStringLiteral("/StatusNotifierItem");
} // namespace

class StatusNotifierWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)
public:
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return items; }

    // The bus name of each item that registered, with the path its object is at.
    QStringList items;
    QStringList services;

public Q_SLOTS:
    // An item gives its bus name (Qt's way) or its object path (on the caller's unique name).
    void RegisterStatusNotifierItem(const QString& service, const QDBusMessage& message)
    {
        const bool isPath = service.startsWith(u'/');
        services.append(isPath ? message.service() : service);
        items.append(isPath ? message.service() + service : service);
        Q_EMIT StatusNotifierItemRegistered(items.constLast());
    }
    void RegisterStatusNotifierHost(const QString&) {}

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString& item);
    void StatusNotifierItemUnregistered(const QString& item);
    void StatusNotifierHostRegistered();
};

StatusNotifierHost::StatusNotifierHost()
    : m_watcher(std::make_unique<StatusNotifierWatcher>())
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        return;
    }
    m_bus = std::make_unique<QDBusConnection>(
        QDBusConnection::connectToBus(address, QStringLiteral("status-notifier-host")));
    m_registered = m_bus->isConnected() &&
                   m_bus->registerObject(watcherPath, m_watcher.get(),
                                         QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                                             QDBusConnection::ExportAllProperties) &&
                   m_bus->registerService(watcherName);
}

StatusNotifierHost::~StatusNotifierHost()
{
    if (m_bus) {
        m_bus->unregisterService(watcherName);
        m_bus->unregisterObject(watcherPath);
        QDBusConnection::disconnectFromBus(m_bus->name());
    }
}

bool StatusNotifierHost::waitForItem()
{
    return QTest::qWaitFor([this] { return !m_watcher->services.isEmpty(); }, TestWait::limitMs());
}

bool StatusNotifierHost::click()
{
    if (!m_bus || m_watcher->services.isEmpty()) {
        return false;
    }
    QDBusMessage activate = QDBusMessage::createMethodCall(m_watcher->services.constLast(), itemPath,
                                                           QStringLiteral("org.kde.StatusNotifierItem"),
                                                           QStringLiteral("Activate"));
    activate << 0 << 0;
    return m_bus->call(activate, QDBus::Block, TestWait::limitMs()).type() == QDBusMessage::ReplyMessage;
}

#include "StatusNotifierHost.moc"
