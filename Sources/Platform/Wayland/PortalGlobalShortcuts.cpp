#include "Platform/Wayland/PortalGlobalShortcuts.h"

#include "Platform/Wayland/PortalRequest.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <chrono>

using namespace std::chrono_literals;

namespace {
const QString shortcutsInterface = QStringLiteral("org.freedesktop.portal.GlobalShortcuts");
// Named here: g++ 12 cannot build a string literal's array inside a statement with co_await.
const QString portalGlobalShortcutsPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString getMethod = QStringLiteral("Get");
const QString versionProperty = QStringLiteral("version");
const QString bindShortcutsMethod = QStringLiteral("BindShortcuts");
const QString listShortcutsMethod = QStringLiteral("ListShortcuts");
// Binding may show the user a dialog.
constexpr auto bindLimit = 5min;

// One entry of the portal's shortcut lists, a(sa{sv}): the id and its properties.
struct ShortcutEntry {
    QString id;
    QVariantMap properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const ShortcutEntry& entry)
{
    argument.beginStructure();
    argument << entry.id << entry.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, ShortcutEntry& entry)
{
    argument.beginStructure();
    argument >> entry.id >> entry.properties;
    argument.endStructure();
    return argument;
}
} // namespace

Q_DECLARE_METATYPE(ShortcutEntry)

namespace {
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<ShortcutEntry>();
        qDBusRegisterMetaType<QList<ShortcutEntry>>();
        return true;
    }();
    Q_UNUSED(registered);
}

ShortcutEntry entry(const QString& id, const QString& description, const QString& trigger)
{
    QVariantMap properties{{QStringLiteral("description"), description}};
    if (!trigger.isEmpty()) {
        properties.insert(QStringLiteral("preferred_trigger"), trigger);
    }
    return {id, properties};
}
} // namespace

PortalGlobalShortcuts::PortalGlobalShortcuts(QObject* parent)
    : QObject(parent)
{
    registerTypes();
}

PortalGlobalShortcuts::~PortalGlobalShortcuts()
{
    close();
}

QCoro::Task<bool> PortalGlobalShortcuts::isOffered()
{
    try {
        const QVariantList arguments{shortcutsInterface, versionProperty};
        const QDBusMessage reply = co_await PortalRequest::callDirect(
            portalGlobalShortcutsPropertiesInterface, getMethod, arguments);
        co_return reply.arguments().value(0).value<QDBusVariant>().variant().toUInt() >= 1;
    } catch (const PortalError&) {
        co_return false;
    }
}

QCoro::Task<void> PortalGlobalShortcuts::bind(QString dictateTrigger, QString cancelTrigger)
{
    close();
    return bindIn(this, m_generation, std::move(dictateTrigger), std::move(cancelTrigger));
}

QCoro::Task<void> PortalGlobalShortcuts::bindIn(QPointer<PortalGlobalShortcuts> self, quint64 generation,
                                                QString dictateTrigger, QString cancelTrigger)
{
    const QVariantMap sessionOptions{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
    const QVariantList sessionArguments{sessionOptions};
    const QVariantMap created =
        co_await PortalRequest::call(shortcutsInterface, PortalRequest::createSessionMethod, sessionArguments,
                                     PortalRequest::sessionLimit);
    const QString session = PortalRequest::sessionHandleOf(created);
    if (!self || !self->isCurrent(generation)) {
        // Nobody wants this session any more: the portal would otherwise keep it until we disconnect.
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            PortalRequest::service, session, PortalRequest::sessionInterface, QStringLiteral("Close")));
        co_return;
    }
    if (session.isEmpty()) {
        throw PortalError(QStringLiteral("the global shortcuts portal opened no session"));
    }
    self->m_session = session;
    self->listen(true);

    //: What the desktop's shortcut settings call the dictation shortcut
    const QString dictate = tr("Hold to dictate");
    //: What the desktop's shortcut settings call the shortcut that cancels a dictation
    const QString cancel = tr("Cancel the dictation");
    const QList<ShortcutEntry> shortcuts{entry(dictateID, dictate, dictateTrigger),
                                         entry(cancelID, cancel, cancelTrigger)};
    const QVariantList arguments{QVariant::fromValue(QDBusObjectPath(session)),
                                 QVariant::fromValue(shortcuts), QString(), QVariantMap()};
    QVariantMap bound;
    try {
        bound = co_await PortalRequest::call(shortcutsInterface, bindShortcutsMethod, arguments, bindLimit);
    } catch (const PortalError&) {
        if (self && self->isCurrent(generation)) {
            self->close();
        }
        throw;
    }
    if (!self || !self->isCurrent(generation)) {
        co_return;
    }
    self->takeTriggers(bound.value(QStringLiteral("shortcuts")));
    // What the desktop assigned, which its answer to the binding need not say yet.
    const QVariantList listArguments{QVariant::fromValue(QDBusObjectPath(session)), QVariantMap()};
    const QVariantMap listed = co_await PortalRequest::call(shortcutsInterface, listShortcutsMethod,
                                                            listArguments, PortalRequest::sessionLimit);
    if (self && self->isCurrent(generation)) {
        self->takeTriggers(listed.value(QStringLiteral("shortcuts")));
    }
}

void PortalGlobalShortcuts::close()
{
    ++m_generation;
    release();
    if (m_session.isEmpty()) {
        return;
    }
    listen(false);
    QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
        PortalRequest::service, m_session, PortalRequest::sessionInterface, QStringLiteral("Close")));
    m_session.clear();
    m_triggers.clear();
}

void PortalGlobalShortcuts::listen(bool on)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    const auto hook = [&](const QString& path, const QString& iface, const QString& name, const char* slot) {
        if (on) {
            bus.connect(PortalRequest::service, path, iface, name, this, slot);
        } else {
            bus.disconnect(PortalRequest::service, path, iface, name, this, slot);
        }
    };
    hook(PortalRequest::path, shortcutsInterface, QStringLiteral("Activated"),
         SLOT(handleActivated(QDBusMessage)));
    hook(PortalRequest::path, shortcutsInterface, QStringLiteral("Deactivated"),
         SLOT(handleDeactivated(QDBusMessage)));
    hook(PortalRequest::path, shortcutsInterface, QStringLiteral("ShortcutsChanged"),
         SLOT(handleShortcutsChanged(QDBusMessage)));
    hook(m_session, PortalRequest::sessionInterface, QStringLiteral("Closed"),
         SLOT(handleSessionClosed(QDBusMessage)));
}

bool PortalGlobalShortcuts::isOurs(const QDBusMessage& message) const
{
    return !m_session.isEmpty() && message.arguments().value(0).value<QDBusObjectPath>().path() == m_session;
}

void PortalGlobalShortcuts::handleActivated(const QDBusMessage& message)
{
    if (!isOurs(message)) {
        return;
    }
    const QString id = message.arguments().value(1).toString();
    if (id == dictateID && !m_dictationDown) {
        m_dictationDown = true;
        Q_EMIT dictationPressed();
    } else if (id == cancelID) {
        Q_EMIT cancelPressed();
    }
}

void PortalGlobalShortcuts::handleDeactivated(const QDBusMessage& message)
{
    if (isOurs(message) && message.arguments().value(1).toString() == dictateID) {
        release();
    }
}

void PortalGlobalShortcuts::release()
{
    if (m_dictationDown) {
        m_dictationDown = false;
        Q_EMIT dictationReleased();
    }
}

void PortalGlobalShortcuts::handleShortcutsChanged(const QDBusMessage& message)
{
    if (isOurs(message)) {
        takeTriggers(message.arguments().value(1));
    }
}

void PortalGlobalShortcuts::handleSessionClosed(const QDBusMessage&)
{
    ++m_generation;
    release();
    listen(false);
    m_session.clear();
    m_triggers.clear();
    Q_EMIT closed();
}

void PortalGlobalShortcuts::takeTriggers(const QVariant& shortcuts)
{
    QHash<QString, QString> triggers;
    for (const ShortcutEntry& shortcut : qdbus_cast<QList<ShortcutEntry>>(shortcuts)) {
        triggers.insert(shortcut.id,
                        shortcut.properties.value(QStringLiteral("trigger_description")).toString());
    }
    if (triggers != m_triggers) {
        m_triggers = triggers;
        Q_EMIT triggersChanged();
    }
}
