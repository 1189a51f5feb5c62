#include "Platform/Wayland/PortalRequest.h"

#include <QCoro/QCoroDBusPendingCall>
#include <QCoro/QCoroSignal>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QObject>

#include <memory>
#include <optional>

namespace {
constexpr int directCallTimeoutMs = 25'000;
const QString requestInterface = QStringLiteral("org.freedesktop.portal.Request");

// Holds the Response of one request, which may come before the caller gets to wait for it.
class ResponseCatcher : public QObject {
    Q_OBJECT
public:
    std::optional<std::pair<uint, QVariantMap>> response;

    void listen(const QString& requestPath)
    {
        QDBusConnection::sessionBus().connect(PortalRequest::service, requestPath, requestInterface,
                                              QStringLiteral("Response"), this,
                                              SLOT(handleResponse(uint, QVariantMap)));
    }

public Q_SLOTS:
    void handleResponse(uint code, const QVariantMap& results)
    {
        if (!response) {
            response = std::pair{code, results};
            Q_EMIT received();
        }
    }

Q_SIGNALS:
    void received();
};

QString senderPart()
{
    // ":1.42" becomes "1_42".
    QString sender = QDBusConnection::sessionBus().baseService();
    return sender.remove(0, 1).replace(u'.', u'_');
}
} // namespace

namespace PortalRequest {

QString newToken()
{
    static quint64 counter = 0;
    return QStringLiteral("lumo%1").arg(++counter);
}

QString handlePath(const QString& kind, const QString& token)
{
    return QStringLiteral("%1/%2/%3/%4").arg(path, kind, senderPart(), token);
}

QCoro::Task<QDBusMessage> callDirect(QString interface, QString method, QVariantList arguments)
{
    QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
    message.setArguments(arguments);
    const QDBusMessage reply = co_await QDBusConnection::sessionBus().asyncCall(message, directCallTimeoutMs);
    if (reply.type() == QDBusMessage::ErrorMessage) {
        throw PortalError(QStringLiteral("%1.%2 failed: %3").arg(interface, method, reply.errorMessage()));
    }
    co_return reply;
}

QCoro::Task<QVariantMap> call(QString interface, QString method, QVariantList arguments,
                              std::chrono::milliseconds limit)
{
    const QString token = newToken();
    QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
    options.insert(QStringLiteral("handle_token"), token);
    arguments.append(options);

    // Listening before the call: the response may follow the reply at once.
    auto catcher = std::make_unique<ResponseCatcher>();
    const QString expected = handlePath(QStringLiteral("request"), token);
    catcher->listen(expected);
    const QDBusMessage reply = co_await callDirect(interface, method, arguments);
    const QString actual = reply.arguments().value(0).value<QDBusObjectPath>().path();
    // Portals older than the token scheme pick a path of their own.
    if (!actual.isEmpty() && actual != expected) {
        catcher->listen(actual);
    }
    if (!catcher->response) {
        co_await qCoro(catcher.get(), &ResponseCatcher::received, limit);
    }
    if (!catcher->response) {
        throw PortalError(QStringLiteral("%1.%2 got no answer").arg(interface, method));
    }
    const auto [code, results] = *catcher->response;
    if (code == 1) {
        throw PortalError(QStringLiteral("%1.%2 was declined").arg(interface, method));
    }
    if (code != 0) {
        throw PortalError(QStringLiteral("%1.%2 was ended by the portal").arg(interface, method));
    }
    co_return results;
}

QString sessionHandleOf(const QVariantMap& results)
{
    const QVariant handle = results.value(QStringLiteral("session_handle"));
    return handle.metaType() == QMetaType::fromType<QDBusObjectPath>()
               ? handle.value<QDBusObjectPath>().path()
               : handle.toString();
}

} // namespace PortalRequest

#include "PortalRequest.moc"
