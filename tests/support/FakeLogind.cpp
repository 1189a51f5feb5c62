#include "FakeLogind.h"

#include <QDBusMessage>
#include <QVariantMap>

namespace {
const QString sessionPath = QStringLiteral("/org/freedesktop/login1/session/_31");
} // namespace

class FakeLogindSession : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Session")
    Q_PROPERTY(QString Id READ id)
    Q_PROPERTY(bool LockedHint READ lockedHint)
public:
    QString id() const { return FakeLogind::sessionId(); }
    bool lockedHint() const { return locked; }
    bool locked = false;
Q_SIGNALS:
    void Unlock();
};

class FakeLogindManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public Q_SLOTS:
    QDBusObjectPath GetSession(const QString& id)
    {
        return QDBusObjectPath(QStringLiteral("/org/freedesktop/login1/session/_") + id);
    }
Q_SIGNALS:
    void PrepareForSleep(bool start);
};

FakeLogind::FakeLogind()
    : m_manager(std::make_unique<FakeLogindManager>())
    , m_autoSession(std::make_unique<FakeLogindSession>())
    , m_session(std::make_unique<FakeLogindSession>())
{
    const QString address = qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS");
    if (address.isEmpty()) {
        return;
    }
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", address.toUtf8());
    m_bus =
        std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(address, QStringLiteral("logind")));
    const auto exportAll = QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals |
                           QDBusConnection::ExportAllProperties;
    m_registered =
        m_bus->isConnected() &&
        m_bus->registerObject(QStringLiteral("/org/freedesktop/login1"), m_manager.get(), exportAll) &&
        m_bus->registerObject(QStringLiteral("/org/freedesktop/login1/session/auto"), m_autoSession.get(),
                              exportAll) &&
        m_bus->registerObject(sessionPath, m_session.get(), exportAll) &&
        m_bus->registerService(QStringLiteral("org.freedesktop.login1"));
}

FakeLogind::~FakeLogind()
{
    if (m_bus) {
        m_bus->unregisterService(QStringLiteral("org.freedesktop.login1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("logind"));
    }
}

void FakeLogind::setLocked(bool locked)
{
    if (m_session->locked == locked) {
        return;
    }
    m_session->locked = locked;
    QDBusMessage changed = QDBusMessage::createSignal(
        sessionPath, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    changed << QStringLiteral("org.freedesktop.login1.Session")
            << QVariantMap{{QStringLiteral("LockedHint"), locked}} << QStringList();
    m_bus->send(changed);
}

void FakeLogind::emitPrepareForSleep()
{
    Q_EMIT m_manager->PrepareForSleep(true);
    Q_EMIT m_manager->PrepareForSleep(false);
}

void FakeLogind::emitUnlock()
{
    Q_EMIT m_session->Unlock();
}

#include "FakeLogind.moc"
