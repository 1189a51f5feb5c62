#include "Platform/Wayland/SwayWindows.h"

#include "Platform/Wayland/SwayIpcMessage.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocalSocket>
#include <algorithm>
#include <functional>

namespace {
// One window of the tree: a container that holds an application's surface, tiled or floating.
std::optional<std::pair<qint64, CompositorWindow>> windowOf(const QJsonObject& node)
{
    QString appID = node.value(QStringLiteral("app_id")).toString();
    if (appID.isEmpty()) {
        appID = node.value(QStringLiteral("window_properties"))
                    .toObject()
                    .value(QStringLiteral("class"))
                    .toString();
    }
    if (appID.isEmpty()) {
        return std::nullopt;
    }
    return std::pair{node.value(QStringLiteral("id")).toInteger(),
                     CompositorWindow{appID, node.value(QStringLiteral("pid")).toInteger()}};
}

void visit(const QJsonObject& node, const std::function<void(const QJsonObject&)>& each)
{
    each(node);
    for (const QString& children : {QStringLiteral("nodes"), QStringLiteral("floating_nodes")}) {
        for (const QJsonValue child : node.value(children).toArray()) {
            visit(child.toObject(), each);
        }
    }
}
} // namespace

SwayWindows::SwayWindows(QString socketPath)
    : m_socketPath(std::move(socketPath))
{
}

std::optional<QString> SwayWindows::sessionSocket()
{
    for (const char* name : {"SWAYSOCK", "I3SOCK"}) {
        const QString path = qEnvironmentVariable(name);
        if (!path.isEmpty()) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<QJsonObject> SwayWindows::tree()
{
    QLocalSocket socket;
    socket.connectToServer(m_socketPath);
    if (!socket.waitForConnected(answerLimitMs)) {
        return std::nullopt;
    }
    socket.write(SwayIpcMessage::request(SwayIpcMessage::getTree));
    QByteArray received;
    SwayIpcMessage::Message answer;
    for (;;) {
        const SwayIpcMessage::Taken taken = SwayIpcMessage::take(received, answer);
        if (taken == SwayIpcMessage::Taken::message) {
            break;
        }
        if (taken == SwayIpcMessage::Taken::corrupt ||
            (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(answerLimitMs))) {
            return std::nullopt;
        }
        received.append(socket.readAll());
    }
    const QJsonDocument document = QJsonDocument::fromJson(answer.payload);
    return document.isObject() ? std::optional(document.object()) : std::nullopt;
}

std::optional<CompositorWindow> SwayWindows::focused()
{
    const std::optional<QJsonObject> root = tree();
    if (!root) {
        return std::nullopt;
    }
    std::optional<CompositorWindow> found;
    visit(*root, [&found](const QJsonObject& node) {
        if (!found && node.value(QStringLiteral("focused")).toBool()) {
            if (auto window = windowOf(node)) {
                found = window->second;
            }
        }
    });
    return found;
}

QList<CompositorWindow> SwayWindows::windows()
{
    const std::optional<QJsonObject> root = tree();
    if (!root) {
        return {};
    }
    QList<std::pair<qint64, CompositorWindow>> found;
    visit(*root, [&found](const QJsonObject& node) {
        if (auto window = windowOf(node)) {
            found.append(std::move(*window));
        }
    });
    // The tree is in layout order; container ids grow with each new window.
    std::stable_sort(found.begin(), found.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QList<CompositorWindow> windows;
    for (auto& [id, window] : found) {
        windows.append(std::move(window));
    }
    return windows;
}
