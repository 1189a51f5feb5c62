#pragma once

#include "Platform/ActiveWindowWatcher.h"
#include "Platform/Wayland/CompositorWindows.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>

#include <memory>

class SwayIpcConnection;

// The windows of sway (and i3, whose interface sway speaks) as its IPC socket tells of them. The focused
// window is asked at every press of the dictation key, where an answer waited for would hold back the
// recording; so nothing is asked then. sway's tree (`get_tree`) is asked, without waiting, each time the
// connection is made, and its window and workspace events keep what it said up to date: they come on the
// connection the key bindings come on, so the focus a press finds is the one sway had when it ran the
// binding. Until the first answer, and while sway is away, no window is known.
//
// As an ActiveWindowWatcher it follows the window with the keyboard by sway's container id, Lumo's own
// windows included: sway gives the keyboard to every window it maps, the tray popup too.
class SwayWindows final : public ActiveWindowWatcher, public CompositorWindows {
    Q_OBJECT
public:
    // Opens the connection if it is not open yet.
    explicit SwayWindows(std::shared_ptr<SwayIpcConnection> connection);
    // On a connection of its own to this sway IPC socket.
    explicit SwayWindows(const QString& socketPath);

    // The window sway last said has the keyboard focus; asks nothing.
    std::optional<CompositorWindow> focused() override;
    // The windows of sway's latest tree, with the ones its events told of since; asks nothing.
    QList<CompositorWindow> windows() override;
    // The container id of the window sway last said has the keyboard; 0 when none is known.
    quint32 activeWindow() override;
    // Reads what sway has sent and the event loop has not delivered yet.
    void catchUp() override;

private:
    struct Window {
        qint64 id = 0;
        CompositorWindow window;
    };

    void handleEvent(quint32 type, const QByteArray& payload);
    void handleAnswer(quint32 type, const QByteArray& payload);
    void handleWindowEvent(const QJsonObject& event);
    void readTree(const QJsonObject& root);
    void setFocused(std::optional<Window> focused);

    std::shared_ptr<SwayIpcConnection> m_connection;
    std::optional<Window> m_focused;
    // Oldest first: container ids grow with each new window.
    QList<Window> m_windows;
};
