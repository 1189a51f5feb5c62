#pragma once

#include <QList>
#include <QRect>
#include <QString>

#include <memory>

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
    // A choice (a radio button, a check box) that is chosen.
    bool checked = false;
    // An item chosen in its list (a combo box's choice).
    bool selected = false;
    // Has the keyboard focus; can take it.
    bool focused = false;
    bool focusable = false;
};

// Every node of the process's accessible tree, depth first; empty when the process has no tree on the bus.
QList<Node> nodes(qint64 pid);
// Whether a showing node with this role and name exists.
bool shows(qint64 pid, const QString& role, const QString& name);
// Gives the keyboard focus to the first showing node with this role (and name, unless it is empty).
bool focus(qint64 pid, const QString& role, const QString& name = {});
// Runs the first action (a click) of the showing, enabled node with this role and name; false when none.
bool press(qint64 pid, const QString& role, const QString& name);
// Where the first showing node with this role and name is, in the coordinates of its window (on Wayland no
// program knows where its windows are on the screen); empty when there is none.
QRect extentsInWindow(qint64 pid, const QString& role, const QString& name);

// What the bus announces from now on, as a screen reader hears it: an object that shows (a notification is
// read out then) and a name or description that changes, each with the process it came from and the node as
// it was read when the announcement arrived. Announcements arrive while the test's event loop runs. An
// application hears that someone listens when it starts, so make the recorder before starting it.
class Announcements {
public:
    struct Heard {
        qint64 pid = 0;
        // "object:state-changed:showing" (shown only), "object:property-change:accessible-name", ...
        QString event;
        Node node;
    };

    Announcements();
    ~Announcements();
    Announcements(const Announcements&) = delete;
    Announcements& operator=(const Announcements&) = delete;

    // What the process with this id announced.
    QList<Heard> heard(qint64 pid) const;
    // Whether that process announced a node with this role and name as shown.
    bool shown(qint64 pid, const QString& role, const QString& name) const;

private:
    struct Listener;
    std::unique_ptr<Listener> m_listener;
};

} // namespace AccessibleTree
