#include "Platform/Wayland/SwayWindows.h"

#include "Platform/Wayland/SwayIpcConnection.h"
#include "Platform/Wayland/SwayIpcMessage.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <functional>

namespace {
// The application of a window of the tree (a container holding an application's surface, tiled or
// floating): its app_id, or for an X11 program under Xwayland its class.
std::optional<CompositorWindow> windowOf(const QJsonObject& node)
{
    QString appID = node.value(u"app_id").toString();
    if (appID.isEmpty()) {
        appID = node.value(u"window_properties").toObject().value(u"class").toString();
    }
    if (appID.isEmpty()) {
        return std::nullopt;
    }
    return CompositorWindow{appID, node.value(u"pid").toInteger()};
}

void visit(const QJsonObject& node, const std::function<void(const QJsonObject&)>& each)
{
    each(node);
    for (const QStringView children : {u"nodes", u"floating_nodes"}) {
        for (const QJsonValue child : node.value(children).toArray()) {
            visit(child.toObject(), each);
        }
    }
}

// The node of the subtree that has the keyboard focus; empty when none has.
QJsonObject focusedIn(const QJsonObject& root)
{
    QJsonObject focused;
    visit(root, [&focused](const QJsonObject& node) {
        if (focused.isEmpty() && node.value(u"focused").toBool()) {
            focused = node;
        }
    });
    return focused;
}
} // namespace

SwayWindows::SwayWindows(std::shared_ptr<SwayIpcConnection> connection)
    : m_connection(std::move(connection))
{
    SwayIpcConnection* sway = m_connection.get();
    connect(sway, &SwayIpcConnection::subscribed, this, [sway] { sway->ask(SwayIpcMessage::getTree); });
    connect(sway, &SwayIpcConnection::event, this, &SwayWindows::handleEvent);
    connect(sway, &SwayIpcConnection::answered, this, &SwayWindows::handleAnswer);
    // What sway said before it went away may be gone by the time it is back.
    connect(sway, &SwayIpcConnection::failed, this, [this] {
        setFocused(std::nullopt);
        m_windows.clear();
    });
    if (sway->isSubscribed()) {
        sway->ask(SwayIpcMessage::getTree);
    } else {
        sway->open();
    }
}

SwayWindows::SwayWindows(const QString& socketPath)
    : SwayWindows(std::make_shared<SwayIpcConnection>(socketPath))
{
}

std::optional<CompositorWindow> SwayWindows::focused()
{
    return m_focused ? std::optional(m_focused->window) : std::nullopt;
}

quint32 SwayWindows::activeWindow()
{
    return m_focused ? quint32(m_focused->id) : 0;
}

void SwayWindows::catchUp()
{
    m_connection->readWaiting();
}

void SwayWindows::setFocused(std::optional<Window> focused)
{
    const quint32 before = activeWindow();
    m_focused = std::move(focused);
    if (activeWindow() != before) {
        Q_EMIT activeWindowChanged();
    }
}

QList<CompositorWindow> SwayWindows::windows()
{
    QList<CompositorWindow> windows;
    for (const Window& window : std::as_const(m_windows)) {
        windows.append(window.window);
    }
    return windows;
}

void SwayWindows::handleAnswer(quint32 type, const QByteArray& payload)
{
    if (type == SwayIpcMessage::getTree) {
        readTree(QJsonDocument::fromJson(payload).object());
    }
}

void SwayWindows::readTree(const QJsonObject& root)
{
    m_windows.clear();
    visit(root, [this](const QJsonObject& node) {
        if (const std::optional<CompositorWindow> window = windowOf(node)) {
            m_windows.append(Window{node.value(u"id").toInteger(), *window});
        }
    });
    // The tree is in layout order; container ids grow with each new window.
    std::stable_sort(m_windows.begin(), m_windows.end(),
                     [](const Window& a, const Window& b) { return a.id < b.id; });
    const QJsonObject focused = focusedIn(root);
    const std::optional<CompositorWindow> window = windowOf(focused);
    setFocused(window ? std::optional(Window{focused.value(u"id").toInteger(), *window}) : std::nullopt);
}

void SwayWindows::handleEvent(quint32 type, const QByteArray& payload)
{
    const QJsonObject event = QJsonDocument::fromJson(payload).object();
    if (type == SwayIpcMessage::windowEvent) {
        handleWindowEvent(event);
    } else if (type == SwayIpcMessage::workspaceEvent && event.value(u"change").toString() == u"focus") {
        // The workspace's own focused window, or none on an empty one (no window event follows then).
        const QJsonObject focused = focusedIn(event.value(u"current").toObject());
        const std::optional<CompositorWindow> window = windowOf(focused);
        setFocused(window ? std::optional(Window{focused.value(u"id").toInteger(), *window}) : std::nullopt);
    }
}

void SwayWindows::handleWindowEvent(const QJsonObject& event)
{
    const QString change = event.value(u"change").toString();
    const QJsonObject container = event.value(u"container").toObject();
    const qint64 id = container.value(u"id").toInteger();
    const std::optional<CompositorWindow> window = windowOf(container);
    if (change == u"focus") {
        setFocused(window ? std::optional(Window{id, *window}) : std::nullopt);
    } else if (change == u"new" && window) {
        m_windows.append(Window{id, *window});
    } else if (change == u"close") {
        m_windows.removeIf([id](const Window& known) { return known.id == id; });
        if (m_focused && m_focused->id == id) {
            setFocused(std::nullopt);
        }
    }
}
