#pragma once

#include <QList>
#include <QString>

// Another process's widgets as the desktop's accessibility bus (AT-SPI) shows them: what a screen reader, and
// an end-to-end test, can read of a running application and press in it. The application must expose its
// tree (Qt does with QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1).
namespace AccessibleTree {

struct Node {
    QString role;
    QString name;
    QString description;
    // The text of an editable or text-bearing node; empty for the others.
    QString text;
    bool showing = false;
    bool enabled = false;
};

// Every node of the process's accessible tree, depth first; empty when the process has no tree on the bus.
QList<Node> nodes(qint64 pid);
// Whether a showing node with this role and name exists.
bool shows(qint64 pid, const QString& role, const QString& name);
// Gives the keyboard focus to the first showing node with this role (and name, unless it is empty).
bool focus(qint64 pid, const QString& role, const QString& name = {});
// Runs the first action (a click) of the showing, enabled node with this role and name; false when none.
bool press(qint64 pid, const QString& role, const QString& name);

} // namespace AccessibleTree
