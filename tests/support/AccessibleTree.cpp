#include "AccessibleTree.h"

#include <atspi/atspi.h>

#include <algorithm>
#include <functional>
#include <iterator>

namespace {
QString takeText(gchar* text)
{
    const QString value = QString::fromUtf8(text ? text : "");
    g_free(text);
    return value;
}

AccessibleTree::Node readNode(AtspiAccessible* accessible)
{
    AccessibleTree::Node node;
    node.role = takeText(atspi_accessible_get_role_name(accessible, nullptr));
    node.name = takeText(atspi_accessible_get_name(accessible, nullptr));
    node.description = takeText(atspi_accessible_get_description(accessible, nullptr));
    if (AtspiText* text = atspi_accessible_get_text_iface(accessible)) {
        const gint count = atspi_text_get_character_count(text, nullptr);
        node.text = takeText(atspi_text_get_text(text, 0, count, nullptr));
        g_object_unref(text);
    }
    if (AtspiStateSet* states = atspi_accessible_get_state_set(accessible)) {
        node.showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
        node.enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
        node.checked = atspi_state_set_contains(states, ATSPI_STATE_CHECKED);
        node.selected = atspi_state_set_contains(states, ATSPI_STATE_SELECTED);
        node.focused = atspi_state_set_contains(states, ATSPI_STATE_FOCUSED);
        node.focusable = atspi_state_set_contains(states, ATSPI_STATE_FOCUSABLE);
        g_object_unref(states);
    }
    return node;
}

// Visits `accessible` and its descendants until `visit` says stop; false when it stopped.
bool walk(AtspiAccessible* accessible,
          const std::function<bool(AtspiAccessible*, const AccessibleTree::Node&)>& visit, int depth = 0)
{
    if (!accessible || depth > 64) {
        return true;
    }
    const AccessibleTree::Node node = readNode(accessible);
    if (!visit(accessible, node)) {
        return false;
    }
    const gint children = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint index = 0; index < children; ++index) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, index, nullptr);
        const bool goOn = walk(child, visit, depth + 1);
        if (child) {
            g_object_unref(child);
        }
        if (!goOn) {
            return false;
        }
    }
    return true;
}

// Visits the tree of the application with this process id.
void walkApplication(qint64 pid,
                     const std::function<bool(AtspiAccessible*, const AccessibleTree::Node&)>& visit)
{
    atspi_init();
    AtspiAccessible* desktop = atspi_get_desktop(0);
    const gint applications = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint index = 0; index < applications; ++index) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, index, nullptr);
        if (application && atspi_accessible_get_process_id(application, nullptr) == pid) {
            walk(application, visit);
            g_object_unref(application);
            break;
        }
        if (application) {
            g_object_unref(application);
        }
    }
    g_object_unref(desktop);
}
} // namespace

QList<AccessibleTree::Node> AccessibleTree::nodes(qint64 pid)
{
    QList<Node> found;
    walkApplication(pid, [&found](AtspiAccessible*, const Node& node) {
        found.append(node);
        return true;
    });
    return found;
}

bool AccessibleTree::shows(qint64 pid, const QString& role, const QString& name)
{
    return std::ranges::any_of(
        nodes(pid), [&](const Node& node) { return node.showing && node.role == role && node.name == name; });
}

bool AccessibleTree::press(qint64 pid, const QString& role, const QString& name)
{
    bool pressed = false;
    walkApplication(pid, [&](AtspiAccessible* accessible, const Node& node) {
        if (!node.showing || !node.enabled || node.role != role || node.name != name) {
            return true;
        }
        if (AtspiAction* action = atspi_accessible_get_action_iface(accessible)) {
            pressed = atspi_action_do_action(action, 0, nullptr);
            g_object_unref(action);
        }
        return false;
    });
    return pressed;
}

bool AccessibleTree::focus(qint64 pid, const QString& role, const QString& name)
{
    bool focused = false;
    walkApplication(pid, [&](AtspiAccessible* accessible, const Node& node) {
        if (!node.showing || node.role != role || (!name.isEmpty() && node.name != name)) {
            return true;
        }
        if (AtspiComponent* component = atspi_accessible_get_component_iface(accessible)) {
            focused = atspi_component_grab_focus(component, nullptr);
            g_object_unref(component);
        }
        return false;
    });
    return focused;
}

namespace {
constexpr const char* announcedEvents[] = {"object:state-changed:showing",
                                           "object:property-change:accessible-name",
                                           "object:property-change:accessible-description"};
} // namespace

struct AccessibleTree::Announcements::Listener {
    AtspiEventListener* listener = nullptr;
    QList<Heard> heard;

    static void hear(AtspiEvent* event, void* self)
    {
        static_cast<Listener*>(self)->take(event);
        g_boxed_free(ATSPI_TYPE_EVENT, event);
    }

    void take(const AtspiEvent* event)
    {
        const QString type = QString::fromUtf8(event->type);
        if (!event->source ||
            (type.startsWith(QLatin1String("object:state-changed:")) && event->detail1 == 0)) {
            return;
        }
        // Read afresh: the announcement is what the object says now.
        atspi_accessible_clear_cache(event->source);
        heard.append(
            {atspi_accessible_get_process_id(event->source, nullptr), type, readNode(event->source)});
    }
};

AccessibleTree::Announcements::Announcements()
    : m_listener(std::make_unique<Listener>())
{
    atspi_init();
    m_listener->listener = atspi_event_listener_new(&Listener::hear, m_listener.get(), nullptr);
    for (const char* event : announcedEvents) {
        atspi_event_listener_register(m_listener->listener, event, nullptr);
    }
}

AccessibleTree::Announcements::~Announcements()
{
    for (const char* event : announcedEvents) {
        atspi_event_listener_deregister(m_listener->listener, event, nullptr);
    }
    g_object_unref(m_listener->listener);
}

QList<AccessibleTree::Announcements::Heard> AccessibleTree::Announcements::heard(qint64 pid) const
{
    QList<Heard> from;
    std::ranges::copy_if(m_listener->heard, std::back_inserter(from),
                         [pid](const Heard& heard) { return heard.pid == pid; });
    return from;
}

bool AccessibleTree::Announcements::shown(qint64 pid, const QString& role, const QString& name) const
{
    return std::ranges::any_of(m_listener->heard, [&](const Heard& heard) {
        return heard.pid == pid && heard.event == QLatin1String("object:state-changed:showing") &&
               heard.node.role == role && heard.node.name == name;
    });
}

QRect AccessibleTree::extentsInWindow(qint64 pid, const QString& role, const QString& name)
{
    QRect extents;
    walkApplication(pid, [&](AtspiAccessible* accessible, const Node& node) {
        if (!node.showing || node.role != role || node.name != name) {
            return true;
        }
        if (AtspiComponent* component = atspi_accessible_get_component_iface(accessible)) {
            if (AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_WINDOW, nullptr)) {
                extents = QRect(rect->x, rect->y, rect->width, rect->height);
                g_free(rect);
            }
            g_object_unref(component);
        }
        return false;
    });
    return extents;
}
