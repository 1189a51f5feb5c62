#include "Platform/LoginSessionWatcher.h"

#include "Foundation/Detached.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

#include <QCoro/QCoroDBusPendingCall>

namespace {
const QString service = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString loginSessionWatcherPropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
// "auto" names the caller's session, or the user's graphical one when the caller runs outside any.
const QString autoSessionPath = QStringLiteral("/org/freedesktop/login1/session/auto");
constexpr int callTimeoutMs = 5000;

QDBusPendingCall call(const QString& path, const QString& interface, const QString& method,
                      const QVariantList& arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    return QDBusConnection::systemBus().asyncCall(message, callTimeoutMs);
}

// The single value of a reply, or an invalid QVariant after an error.
QVariant replyValue(const QDBusMessage& reply)
{
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        return {};
    }
    const QVariant value = reply.arguments().first();
    return value.canConvert<QDBusVariant>() ? value.value<QDBusVariant>().variant() : value;
}
} // namespace

LoginSessionWatcher::LoginSessionWatcher(QObject* parent)
    : QObject(parent)
{
}

void LoginSessionWatcher::start()
{
    stop();
    if (!QDBusConnection::systemBus().isConnected()) {
        Q_EMIT unavailable(QStringLiteral("the system bus is not reachable"));
        return;
    }
    startDetached(findSession(this, m_generation), QStringLiteral("login session lookup"));
}

void LoginSessionWatcher::stop()
{
    ++m_generation;
    m_locked = false;
    if (m_sessionPath.isEmpty()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    bus.disconnect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
                   SLOT(handlePrepareForSleep(bool)));
    bus.disconnect(service, m_sessionPath, sessionInterface, QStringLiteral("Unlock"), this,
                   SLOT(handleUnlock()));
    bus.disconnect(service, m_sessionPath, loginSessionWatcherPropertiesInterface,
                   QStringLiteral("PropertiesChanged"), this,
                   SLOT(handlePropertiesChanged(QString, QVariantMap, QStringList)));
    m_sessionPath.clear();
}

QCoro::Task<void> LoginSessionWatcher::findSession(QPointer<LoginSessionWatcher> self, quint64 generation)
{
    QDBusPendingCall idCall = call(autoSessionPath, loginSessionWatcherPropertiesInterface,
                                   QStringLiteral("Get"), {sessionInterface, QStringLiteral("Id")});
    const QDBusMessage idReply = co_await idCall;
    if (!self || !self->isCurrent(generation)) {
        co_return;
    }
    const QString sessionId = replyValue(idReply).toString();
    if (sessionId.isEmpty()) {
        Q_EMIT self->unavailable(idReply.errorMessage());
        co_return;
    }
    QDBusPendingCall pathCall =
        call(managerPath, managerInterface, QStringLiteral("GetSession"), {sessionId});
    const QDBusMessage pathReply = co_await pathCall;
    if (!self || !self->isCurrent(generation)) {
        co_return;
    }
    const QString sessionPath = replyValue(pathReply).value<QDBusObjectPath>().path();
    if (sessionPath.isEmpty()) {
        Q_EMIT self->unavailable(pathReply.errorMessage());
        co_return;
    }
    self->m_sessionPath = sessionPath;
    QDBusConnection bus = QDBusConnection::systemBus();
    bus.connect(service, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), self,
                SLOT(handlePrepareForSleep(bool)));
    bus.connect(service, sessionPath, sessionInterface, QStringLiteral("Unlock"), self, SLOT(handleUnlock()));
    bus.connect(service, sessionPath, loginSessionWatcherPropertiesInterface,
                QStringLiteral("PropertiesChanged"), self,
                SLOT(handlePropertiesChanged(QString, QVariantMap, QStringList)));
    co_await refreshLocked(self, generation);
    if (self && self->isCurrent(generation)) {
        Q_EMIT self->ready(sessionId);
    }
}

QCoro::Task<void> LoginSessionWatcher::refreshLocked(QPointer<LoginSessionWatcher> self, quint64 generation)
{
    QDBusPendingCall lockedCall =
        call(self->m_sessionPath, loginSessionWatcherPropertiesInterface, QStringLiteral("Get"),
             {sessionInterface, QStringLiteral("LockedHint")});
    const QDBusMessage reply = co_await lockedCall;
    if (self && self->isCurrent(generation)) {
        self->setLocked(replyValue(reply).toBool());
    }
}

void LoginSessionWatcher::handlePrepareForSleep(bool starting)
{
    if (!starting) {
        Q_EMIT resumed();
    }
}

void LoginSessionWatcher::handleUnlock()
{
    Q_EMIT unlocked();
}

void LoginSessionWatcher::handlePropertiesChanged(const QString& interface, const QVariantMap& changed,
                                                  const QStringList& invalidated)
{
    if (interface != sessionInterface) {
        return;
    }
    const auto lockedHint = changed.constFind(QStringLiteral("LockedHint"));
    if (lockedHint != changed.cend()) {
        setLocked(lockedHint->toBool());
    } else if (invalidated.contains(QStringLiteral("LockedHint"))) {
        startDetached(refreshLocked(this, m_generation), QStringLiteral("login session lock state"));
    }
}

void LoginSessionWatcher::setLocked(bool locked)
{
    if (locked != m_locked) {
        m_locked = locked;
        Q_EMIT lockedChanged(locked);
    }
}
