#pragma once

#include "Platform/Wayland/CompositorWindows.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QString>

// The windows of Hyprland, asked over its request socket (`j/activewindow`, `j/clients`; one request per
// connection, answered in JSON).
class HyprlandWindows final : public CompositorWindows {
public:
    static constexpr int answerLimitMs = 5000;

    explicit HyprlandWindows(QString socketPath);
    // The request socket of the session's Hyprland (HYPRLAND_INSTANCE_SIGNATURE names the instance): under
    // XDG_RUNTIME_DIR/hypr in current versions, under /tmp/hypr in older ones. None outside such a session.
    static std::optional<QString> sessionSocket();

    std::optional<CompositorWindow> focused() override;
    QList<CompositorWindow> windows() override;

private:
    std::optional<QJsonDocument> ask(const QByteArray& request);

    QString m_socketPath;
};
