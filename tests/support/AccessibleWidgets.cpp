#include "AccessibleWidgets.h"

#include <atspi/atspi.h>

#include <memory>

namespace {
// Each call goes to the other process: a hung application must not hang the test.
constexpr int callLimitMs = 2000;

struct Unref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Accessible = std::unique_ptr<AtspiAccessible, Unref>;

QString nameOf(AtspiAccessible* accessible)
{
    gchar* name = atspi_accessible_get_name(accessible, nullptr);
    const QString text = QString::fromUtf8(name);
    g_free(name);
    return text;
}

bool isShowing(AtspiAccessible* accessible)
{
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible);
    const bool showing = states && atspi_state_set_contains(states, ATSPI_STATE_SHOWING);
    if (states) {
        g_object_unref(states);
    }
    return showing;
}

std::optional<QRect> extentsOf(AtspiAccessible* accessible)
{
    AtspiComponent* component = atspi_accessible_get_component_iface(accessible);
    if (!component) {
        return std::nullopt;
    }
    AtspiRect* rect = atspi_component_get_extents(component, ATSPI_COORD_TYPE_SCREEN, nullptr);
    g_object_unref(component);
    if (!rect) {
        return std::nullopt;
    }
    const QRect extents(rect->x, rect->y, rect->width, rect->height);
    g_free(rect);
    return extents;
}

std::optional<QRect> find(AtspiAccessible* accessible, const QString& name)
{
    if (nameOf(accessible) == name && isShowing(accessible)) {
        return extentsOf(accessible);
    }
    const gint children = atspi_accessible_get_child_count(accessible, nullptr);
    for (gint index = 0; index < children; ++index) {
        const Accessible child(atspi_accessible_get_child_at_index(accessible, index, nullptr));
        if (!child) {
            continue;
        }
        if (const std::optional<QRect> found = find(child.get(), name)) {
            return found;
        }
    }
    return std::nullopt;
}
} // namespace

std::optional<QRect> AccessibleWidgets::showing(const QString& application, const QString& name)
{
    static const bool initialised = atspi_init() >= 0;
    if (!initialised) {
        return std::nullopt;
    }
    atspi_set_timeout(callLimitMs, callLimitMs);
    const Accessible desktop(atspi_get_desktop(0));
    const gint applications = atspi_accessible_get_child_count(desktop.get(), nullptr);
    for (gint index = 0; index < applications; ++index) {
        const Accessible app(atspi_accessible_get_child_at_index(desktop.get(), index, nullptr));
        if (app && nameOf(app.get()) == application) {
            if (const std::optional<QRect> found = find(app.get(), name)) {
                return found;
            }
        }
    }
    return std::nullopt;
}
