#pragma once

#include <QString>

#include <memory>
#include <optional>

struct _AtspiAccessible;

// One label of another process's window as a screen reader follows it: found once, then read again without
// walking the process's whole tree, which takes seconds on a busy machine. Quick enough to catch a text that
// is up for about a second, such as the HUD's title after a dictation.
class AccessibleLabel {
public:
    // The first showing label of process `pid` that reads `name`; none when there is no such label.
    static std::optional<AccessibleLabel> find(qint64 pid, const QString& name);

    // What it reads now, and whether it is on screen now.
    QString name() const;
    bool showing() const;

private:
    // Takes over the caller's reference.
    explicit AccessibleLabel(_AtspiAccessible* accessible);

    std::shared_ptr<_AtspiAccessible> m_accessible;
};
