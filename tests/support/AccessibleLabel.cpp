#include "AccessibleLabel.h"

#include <atspi/atspi.h>

namespace {
QString takeText(gchar* text)
{
    const QString value = QString::fromUtf8(text ? text : "");
    g_free(text);
    return value;
}

bool isShowing(AtspiAccessible* accessible)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    if (!states) {
        return false;
    }
    const bool showing = atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    g_object_unref(states);
    return showing;
}

// The first showing label below `accessible` that reads `name`, with a reference the caller owns.
AtspiAccessible* findLabel(AtspiAccessible* accessible, const QString& name, int depth = 0)
{
    if (!accessible || depth > 64 || !isShowing(accessible)) {
        return nullptr;
    }
    if (takeText(atspi_accessible_get_role_name(accessible, nullptr)) == QLatin1String("label") &&
        takeText(atspi_accessible_get_name(accessible, nullptr)) == name) {
        return static_cast<AtspiAccessible*>(g_object_ref(accessible));
    }
    const gint children = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint index = 0; index < children; ++index) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(accessible, index, nullptr);
        AtspiAccessible* found = findLabel(child, name, depth + 1);
        if (child) {
            g_object_unref(child);
        }
        if (found) {
            return found;
        }
    }
    return nullptr;
}
} // namespace

std::optional<AccessibleLabel> AccessibleLabel::find(qint64 pid, const QString& name)
{
    atspi_init();
    AtspiAccessible* desktop = atspi_get_desktop(0);
    AtspiAccessible* found = nullptr;
    const gint applications = atspi_accessible_get_child_count(desktop, nullptr);
    for (gint index = 0; index < applications && !found; ++index) {
        AtspiAccessible* application = atspi_accessible_get_child_at_index(desktop, index, nullptr);
        if (!application) {
            continue;
        }
        if (atspi_accessible_get_process_id(application, nullptr) == pid) {
            // The application itself has no showing state: its windows do.
            const gint windows = atspi_accessible_get_child_count(application, nullptr);
            for (gint window = 0; window < windows && !found; ++window) {
                AtspiAccessible* top = atspi_accessible_get_child_at_index(application, window, nullptr);
                found = findLabel(top, name);
                if (top) {
                    g_object_unref(top);
                }
            }
        }
        g_object_unref(application);
    }
    g_object_unref(desktop);
    if (!found) {
        return std::nullopt;
    }
    return AccessibleLabel(found);
}

AccessibleLabel::AccessibleLabel(AtspiAccessible* accessible)
    : m_accessible(accessible, &g_object_unref)
{
}

// The library keeps what it read of an object; a label that changes since is read afresh.
QString AccessibleLabel::name() const
{
    atspi_accessible_clear_cache(m_accessible.get());
    return takeText(atspi_accessible_get_name(m_accessible.get(), nullptr));
}

bool AccessibleLabel::showing() const
{
    atspi_accessible_clear_cache(m_accessible.get());
    return isShowing(m_accessible.get());
}
