#include "SilentKeyring.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusVirtualObject>
#include <QUuid>

#include <atomic>

// Takes every call to any object path and never replies.
class SilentSecretService : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override
    {
        ++m_calls;
        return true;
    }
    int calls() const { return m_calls; }

private:
    std::atomic_int m_calls = 0;
};

SilentKeyring::SilentKeyring()
    : m_connectionName(QStringLiteral("silent-keyring-") + QUuid::createUuid().toString(QUuid::WithoutBraces))
    , m_service(std::make_unique<SilentSecretService>())
{
}

SilentKeyring::~SilentKeyring()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
}

bool SilentKeyring::start()
{
    if (!m_bus.start()) {
        m_problem = QStringLiteral("the private session bus did not start");
        return false;
    }
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromUtf8(address()), m_connectionName);
    if (!connection.isConnected()) {
        m_problem = QStringLiteral("cannot connect to the bus: ") + connection.lastError().message();
        return false;
    }
    if (!connection.registerVirtualObject(QStringLiteral("/"), m_service.get(), QDBusConnection::SubPath) ||
        !connection.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        m_problem =
            QStringLiteral("cannot take the Secret Service's name: ") + connection.lastError().message();
        return false;
    }
    return true;
}

int SilentKeyring::callsTaken() const
{
    return m_service->calls();
}
