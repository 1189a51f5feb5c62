#include "Platform/Wayland/PortalRemoteDesktopKeyboard.h"

#include "Foundation/OffThread.h"
#include "Platform/Keyring.h"
#include "Platform/Wayland/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCall>

#include <QList>

#include <chrono>

using namespace std::chrono_literals;

namespace {
const QString remoteDesktopInterface = QStringLiteral("org.freedesktop.portal.RemoteDesktop");
// Named here: g++ 12 cannot build a string literal's array inside a statement with co_await.
const QString selectDevicesMethod = QStringLiteral("SelectDevices");
const QString startMethod = QStringLiteral("Start");
// Starting shows the user a dialog the first time.
constexpr auto startLimit = 5min;
constexpr uint keyboardDevice = 1;
// Kept until the user revokes it.
constexpr uint persistUntilRevoked = 2;
constexpr quint32 controlL = 0xffe3;
constexpr quint32 shiftL = 0xffe1;
constexpr quint32 latinV = 0x0076;
constexpr quint32 insert = 0xff63;

// The token is kept in the keyring, which is asked off the main thread: a keyring that hangs (or waits to be
// unlocked) may take its whole answer limit, and the paste keyboard is started with the application.
std::optional<QString> storedToken()
{
    try {
        const std::optional<QByteArray> token = Keyring::read(PortalRemoteDesktopKeyboard::tokenService,
                                                              PortalRemoteDesktopKeyboard::tokenAccount);
        return token ? std::optional(QString::fromUtf8(*token)) : std::nullopt;
    } catch (const KeyringError&) {
        return std::nullopt;
    }
}

void storeToken(const QString& token)
{
    try {
        Keyring::write(PortalRemoteDesktopKeyboard::tokenService, PortalRemoteDesktopKeyboard::tokenAccount,
                       token.toUtf8());
    } catch (const KeyringError&) {
        // Without a keyring the desktop asks again at the next start; nothing is kept elsewhere.
    }
}
} // namespace

PortalRemoteDesktopKeyboard::PortalRemoteDesktopKeyboard(QObject* parent)
    : QObject(parent)
{
}

PortalRemoteDesktopKeyboard::~PortalRemoteDesktopKeyboard()
{
    close();
}

QCoro::Task<void> PortalRemoteDesktopKeyboard::start()
{
    close();
    return startIn(this, m_generation);
}

QCoro::Task<void> PortalRemoteDesktopKeyboard::startIn(QPointer<PortalRemoteDesktopKeyboard> self,
                                                       quint64 generation)
{
    const QVariantMap sessionOptions{{QStringLiteral("session_handle_token"), PortalRequest::newToken()}};
    const QVariantList sessionArguments{sessionOptions};
    const QVariantMap created =
        co_await PortalRequest::call(remoteDesktopInterface, PortalRequest::createSessionMethod,
                                     sessionArguments, PortalRequest::sessionLimit);
    const QString session = PortalRequest::sessionHandleOf(created);
    if (session.isEmpty()) {
        throw PortalError(QStringLiteral("the remote desktop portal opened no session"));
    }
    const auto closeSession = [session] {
        QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            PortalRequest::service, session, PortalRequest::sessionInterface, QStringLiteral("Close")));
    };
    if (!self || !self->isCurrent(generation)) {
        closeSession();
        co_return;
    }

    QVariantMap deviceOptions{{QStringLiteral("types"), keyboardDevice},
                              {QStringLiteral("persist_mode"), persistUntilRevoked}};
    if (const std::optional<QString> token = co_await runOffThread(storedToken)) {
        deviceOptions.insert(QStringLiteral("restore_token"), *token);
    }
    const QVariant sessionPath = QVariant::fromValue(QDBusObjectPath(session));
    QVariantMap started;
    try {
        const QVariantList selectArguments{sessionPath, deviceOptions};
        co_await PortalRequest::call(remoteDesktopInterface, selectDevicesMethod, selectArguments,
                                     PortalRequest::sessionLimit);
        const QVariantList startArguments{sessionPath, QString(), QVariantMap()};
        started =
            co_await PortalRequest::call(remoteDesktopInterface, startMethod, startArguments, startLimit);
    } catch (const PortalError&) {
        closeSession();
        throw;
    }
    if (!self || !self->isCurrent(generation)) {
        closeSession();
        co_return;
    }
    if (!(started.value(QStringLiteral("devices")).toUInt() & keyboardDevice)) {
        closeSession();
        throw PortalError(QStringLiteral("the remote desktop portal gave no keyboard"));
    }
    self->m_session = session;
    QDBusConnection::sessionBus().connect(PortalRequest::service, session, PortalRequest::sessionInterface,
                                          QStringLiteral("Closed"), self.data(),
                                          SLOT(handleSessionClosed(QDBusMessage)));
    // Each start hands out a new token; the one used is spent. The keyboard types meanwhile.
    const QString newToken = started.value(QStringLiteral("restore_token")).toString();
    if (!newToken.isEmpty()) {
        auto store = [newToken] { storeToken(newToken); };
        co_await runOffThread(std::move(store));
    }
}

void PortalRemoteDesktopKeyboard::close()
{
    ++m_generation;
    if (m_session.isEmpty()) {
        return;
    }
    QDBusConnection bus = QDBusConnection::sessionBus();
    bus.disconnect(PortalRequest::service, m_session, PortalRequest::sessionInterface,
                   QStringLiteral("Closed"), this, SLOT(handleSessionClosed(QDBusMessage)));
    bus.asyncCall(QDBusMessage::createMethodCall(PortalRequest::service, m_session,
                                                 PortalRequest::sessionInterface, QStringLiteral("Close")));
    m_session.clear();
}

void PortalRemoteDesktopKeyboard::handleSessionClosed(const QDBusMessage&)
{
    ++m_generation;
    m_session.clear();
    Q_EMIT closed();
}

bool PortalRemoteDesktopKeyboard::type(PasteChord chord)
{
    if (m_session.isEmpty()) {
        return false;
    }
    QList<quint32> keys;
    switch (chord) {
    case PasteChord::controlV:
        keys = {controlL, latinV};
        break;
    case PasteChord::controlShiftV:
        keys = {controlL, shiftL, latinV};
        break;
    case PasteChord::shiftInsert:
        keys = {shiftL, insert};
        break;
    }
    for (const quint32 key : keys) {
        sendKeysym(key, true);
    }
    for (auto key = keys.crbegin(); key != keys.crend(); ++key) {
        sendKeysym(*key, false);
    }
    return true;
}

void PortalRemoteDesktopKeyboard::sendKeysym(quint32 keysym, bool pressed)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(PortalRequest::service, PortalRequest::path, remoteDesktopInterface,
                                       QStringLiteral("NotifyKeyboardKeysym"));
    message << QVariant::fromValue(QDBusObjectPath(m_session)) << QVariantMap() << int(keysym)
            << uint(pressed);
    // No reply is awaited: the calls go out in order on one connection, which is all the chord needs.
    message.setAutoStartService(false);
    QDBusConnection::sessionBus().send(message);
}
