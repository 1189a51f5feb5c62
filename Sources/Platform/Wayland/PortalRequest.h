#pragma once

#include "Foundation/LumoError.h"

#include <QCoro/QCoroTask>
#include <QDBusMessage>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <chrono>

// A desktop portal refused a call, the user declined it, or the portal is not there; the text says which.
class PortalError : public LumoError {
public:
    explicit PortalError(QString reason)
        : m_reason(std::move(reason))
    {
    }
    QString description() const override { return m_reason; }

private:
    QString m_reason;
};

// The request/response pattern of the desktop portals (org.freedesktop.portal.*, on the session bus): a
// method answers at once with the path of a Request object and the outcome follows as that object's Response
// signal, possibly after the user has been asked. Sessions live at paths the caller's tokens name too.
namespace PortalRequest {

inline const QString service = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString path = QStringLiteral("/org/freedesktop/portal/desktop");
inline const QString sessionInterface = QStringLiteral("org.freedesktop.portal.Session");
// Named here: g++ 12 cannot build a string literal\'s array inside a statement with co_await.
inline const QString createSessionMethod = QStringLiteral("CreateSession");
// Creating a session shows the user nothing, so its answer comes promptly or not at all.
inline constexpr std::chrono::seconds sessionLimit{25};

// A token unique in this process, for handle_token and session_handle_token.
QString newToken();
// The path the portal gives a request ("request") or a session ("session") made with this token.
QString handlePath(const QString& kind, const QString& token);

// Calls `method` of the portal's `interface` with `arguments`, whose last one is the options map (a
// handle_token is added to it), and waits for its Response at most `limit`. Returns the response's results;
// throws PortalError when the call fails, the user cancelled it, the portal ended it, or no answer came.
[[nodiscard]] QCoro::Task<QVariantMap> call(QString interface, QString method, QVariantList arguments,
                                            std::chrono::milliseconds limit);

// A plain method call of the portal that answers at once (no Request object); throws PortalError.
[[nodiscard]] QCoro::Task<QDBusMessage> callDirect(QString interface, QString method, QVariantList arguments);

// A session handle from a response's results: documented as an object path, sent as text by some portals.
QString sessionHandleOf(const QVariantMap& results);

} // namespace PortalRequest
