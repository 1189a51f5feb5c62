#include "SilentKeyring.h"

#include "TestWait.h"

#include <QDBusConnection>
#include <QDBusError>
#include <QDBusVirtualObject>
#include <QFile>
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
    // No service folders: a name nobody owns cannot be started on this bus.
    QFile config(m_folder.filePath(QStringLiteral("bus.conf")));
    if (!config.open(QIODevice::WriteOnly)) {
        m_problem = QStringLiteral("cannot write the bus configuration");
        return;
    }
    config.write("<busconfig><type>session</type><listen>unix:path=" +
                 QFile::encodeName(m_folder.filePath(QStringLiteral("bus"))) +
                 "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                 "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>");
    config.close();
    m_bus.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                                QStringLiteral("--config-file=") + config.fileName()});
    if (!m_bus.waitForStarted(TestWait::limitMs())) {
        m_problem = QStringLiteral("dbus-daemon did not start: ") + m_bus.errorString();
        return;
    }
    while (!m_bus.canReadLine() && m_bus.waitForReadyRead(TestWait::limitMs())) {
    }
    m_address = m_bus.readLine().trimmed();
    if (m_address.isEmpty()) {
        m_problem = QStringLiteral("dbus-daemon printed no address");
        return;
    }
    QDBusConnection connection =
        QDBusConnection::connectToBus(QString::fromUtf8(m_address), m_connectionName);
    if (!connection.isConnected()) {
        m_problem = QStringLiteral("cannot connect to the bus: ") + connection.lastError().message();
        return;
    }
    if (!connection.registerVirtualObject(QStringLiteral("/"), m_service.get(), QDBusConnection::SubPath) ||
        !connection.registerService(QStringLiteral("org.freedesktop.secrets"))) {
        m_problem =
            QStringLiteral("cannot take the Secret Service's name: ") + connection.lastError().message();
    }
}

SilentKeyring::~SilentKeyring()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    m_bus.terminate();
    m_bus.waitForFinished(TestWait::limitMs());
}

int SilentKeyring::callsTaken() const
{
    return m_service->calls();
}
