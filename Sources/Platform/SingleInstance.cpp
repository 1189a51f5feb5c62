#include "Platform/SingleInstance.h"

#include "Platform/InstanceAddress.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace {
const QString objectPath = QString::fromLatin1(InstanceAddress::objectPath);
const QString interfaceName = QString::fromLatin1(InstanceAddress::interfaceName);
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

SingleInstance::CallResult SingleInstance::callPrimary(const QString& method, const QVariantList& arguments)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_problem = bus.lastError().message();
        return CallResult::noBus;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(m_busName, objectPath, interfaceName, method);
    call.setArguments(arguments);
    // Nothing may start Lumo behind the caller's back: a command for the running instance finds it or not.
    call.setAutoStartService(false);
    const QDBusMessage reply = bus.call(call, QDBus::Block, InstanceAddress::callTimeoutMs);
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return CallResult::done;
    }
    m_problem = reply.errorMessage();
    return reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
                   reply.errorName() == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner")
               ? CallResult::notRunning
               : CallResult::failed;
}

void SingleInstance::Activate()
{
    Q_EMIT activationRequested();
}

void SingleInstance::ShowSettings(const QString& section)
{
    Q_EMIT settingsRequested(section);
}

void SingleInstance::ShowDiagnostics()
{
    Q_EMIT diagnosticsRequested();
}

void SingleInstance::Quit()
{
    Q_EMIT quitRequested();
}

void SingleInstance::Dictation(const QString& action, const QDBusMessage& message)
{
    static const QStringList actions{QStringLiteral("press"), QStringLiteral("release"),
                                     QStringLiteral("toggle"), QStringLiteral("cancel")};
    if (!actions.contains(action)) {
        message.setDelayedReply(true);
        QDBusConnection::sessionBus().send(message.createErrorReply(
            QDBusError::InvalidArgs, QStringLiteral("unknown dictation action '%1'").arg(action)));
        return;
    }
    Q_EMIT dictationRequested(action);
}
