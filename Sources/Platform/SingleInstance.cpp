#include "Platform/SingleInstance.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
const QString objectPath = QStringLiteral("/dk/tesk/lumo");
const QString interfaceName = QStringLiteral("dk.tesk.lumo.Application");
// The owner answers from its event loop; a few seconds cover a busy start-up.
constexpr int activationTimeoutMs = 5000;
} // namespace

SingleInstance::SingleInstance(QString busName, QObject* parent)
    : QObject(parent)
    , m_busName(std::move(busName))
{
}

SingleInstance::Role SingleInstance::claim()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_problem = bus.lastError().message();
        return Role::noBus;
    }
    // The object is in place before the name is, so an activation can never arrive at nothing.
    bus.registerObject(objectPath, this, QDBusConnection::ExportScriptableSlots);
    const auto reply = bus.interface()->registerService(m_busName, QDBusConnectionInterface::DontQueueService,
                                                        QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        return Role::primary;
    }
    bus.unregisterObject(objectPath);
    return Role::secondary;
}

bool SingleInstance::activatePrimary()
{
    const QDBusMessage call =
        QDBusMessage::createMethodCall(m_busName, objectPath, interfaceName, QStringLiteral("Activate"));
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, activationTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        m_problem = reply.errorMessage();
        return false;
    }
    return true;
}

void SingleInstance::Activate()
{
    Q_EMIT activationRequested();
}
