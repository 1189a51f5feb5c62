#pragma once

#include "Platform/Wayland/CompositorWindows.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>

// The windows of sway (and i3, whose interface sway speaks) read from its tree over its IPC socket
// (`get_tree`). Each question opens the socket anew: the compositor answers at once, and nothing is left
// to go stale between dictations.
class SwayWindows final : public CompositorWindows {
public:
    static constexpr int answerLimitMs = 5000;

    explicit SwayWindows(QString socketPath);
    // The socket the session names (SWAYSOCK, else I3SOCK); none outside such a session.
    static std::optional<QString> sessionSocket();

    std::optional<CompositorWindow> focused() override;
    QList<CompositorWindow> windows() override;

private:
    std::optional<QJsonObject> tree();

    QString m_socketPath;
};
