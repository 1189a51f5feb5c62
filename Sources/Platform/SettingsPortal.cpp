#include "Platform/SettingsPortal.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace {
const QString settingsPortalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString settingsPortalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsPortalInterface = QStringLiteral("org.freedesktop.portal.Settings");
constexpr int settingsPortalReadTimeoutMs = 500;
} // namespace

QVariant SettingsPortal::unwrapped(QVariant value)
{
    // Read answers the value wrapped in one variant more than SettingChanged carries; unwrap any depth.
    while (value.userType() == qMetaTypeId<QDBusVariant>()) {
        value = value.value<QDBusVariant>().variant();
    }
    return value;
}

std::optional<QVariant> SettingsPortal::read(const QString& nameSpace, const QString& key)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        return std::nullopt;
    }
    QDBusMessage message = QDBusMessage::createMethodCall(settingsPortalService, settingsPortalPath,
                                                          settingsPortalInterface, QStringLiteral("Read"));
    message << nameSpace << key;
    const QDBusMessage reply = bus.call(message, QDBus::Block, settingsPortalReadTimeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return std::nullopt;
    }
    return unwrapped(reply.arguments().constFirst());
}

void SettingsPortal::watch(QObject* receiver, const char* slot)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        // The bus library finds the slot's argument types by their names, and knows QDBusVariant only once
        // something has registered it: before that the connection is refused, and none of the desktop's
        // changes would arrive.
        qRegisterMetaType<QDBusVariant>();
        bus.connect(settingsPortalService, settingsPortalPath, settingsPortalInterface,
                    QStringLiteral("SettingChanged"), receiver, slot);
    }
}
