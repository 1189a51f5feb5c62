#include "Platform/Wayland/HyprlandWindows.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonObject>
#include <QLocalSocket>

namespace {
std::optional<CompositorWindow> windowOfClient(const QJsonObject& client)
{
    const QString appID = client.value(QStringLiteral("class")).toString();
    // An unmapped client has no window on screen (a hidden dialog, a closing window).
    if (appID.isEmpty() || !client.value(QStringLiteral("mapped")).toBool(true)) {
        return std::nullopt;
    }
    return CompositorWindow{appID, client.value(QStringLiteral("pid")).toInteger()};
}
} // namespace

HyprlandWindows::HyprlandWindows(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
}

std::optional<QString> HyprlandWindows::sessionSocket()
{
    const QString instance = qEnvironmentVariable("HYPRLAND_INSTANCE_SIGNATURE");
    // The signature names a folder: it must not lead out of the one it belongs in.
    if (instance.isEmpty() || instance.contains(u'/') || instance.startsWith(u'.')) {
        return std::nullopt;
    }
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    for (const QString& folder :
         {runtime.isEmpty() ? QString() : runtime + QStringLiteral("/hypr"), QStringLiteral("/tmp/hypr")}) {
        const QString path = folder + u'/' + instance + QStringLiteral("/.socket.sock");
        if (!folder.isEmpty() && QFileInfo::exists(path)) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<QJsonDocument> HyprlandWindows::ask(const QByteArray& request)
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(answerLimitMs)) {
        return std::nullopt;
    }
    socket.write(request);
    // The answer ends where Hyprland closes the connection.
    QByteArray answer;
    while (socket.state() == QLocalSocket::ConnectedState && socket.waitForReadyRead(answerLimitMs)) {
        answer.append(socket.readAll());
    }
    answer.append(socket.readAll());
    if (socket.state() == QLocalSocket::ConnectedState) {
        return std::nullopt;
    }
    QJsonParseError error;
    QJsonDocument document = QJsonDocument::fromJson(answer, &error);
    return error.error == QJsonParseError::NoError ? std::optional(document) : std::nullopt;
}

std::optional<CompositorWindow> HyprlandWindows::focused()
{
    const std::optional<QJsonDocument> answer = ask(QByteArrayLiteral("j/activewindow"));
    return answer && answer->isObject() ? windowOfClient(answer->object()) : std::nullopt;
}

QList<CompositorWindow> HyprlandWindows::windows()
{
    const std::optional<QJsonDocument> answer = ask(QByteArrayLiteral("j/clients"));
    QList<CompositorWindow> windows;
    if (!answer || !answer->isArray()) {
        return windows;
    }
    for (const QJsonValue client : answer->array()) {
        if (std::optional<CompositorWindow> window = windowOfClient(client.toObject())) {
            windows.append(std::move(*window));
        }
    }
    return windows;
}
