#include "Platform/X11/X11Windows.h"

#include "Platform/X11/X11Connection.h"

#include <QCoreApplication>
#include <QSysInfo>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace X11Windows {
namespace {
// No property we read is longer than this many 32-bit units (a client list of 16k windows).
constexpr uint32_t maxPropertyLength = 16384;

std::optional<QByteArray> property(X11Connection& x, quint32 window, quint32 name, quint32 type)
{
    if (!window || !name) {
        return std::nullopt;
    }
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(
        x.get(), xcb_get_property(x.get(), 0, window, name, type, 0, maxPropertyLength), nullptr));
    if (!reply || reply->type == XCB_NONE) {
        return std::nullopt;
    }
    const int length = xcb_get_property_value_length(reply.get());
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())), length);
}

QList<quint32> windows(const QByteArray& value)
{
    QList<quint32> list(value.size() / qsizetype(sizeof(quint32)));
    // An empty list has no storage to copy into (a desktop without windows has an empty client list).
    if (!list.isEmpty()) {
        std::memcpy(list.data(), value.constData(), list.size() * sizeof(quint32));
    }
    return list;
}

quint32 windowProperty(X11Connection& x, quint32 window, const QByteArray& name)
{
    const std::optional<QByteArray> value = property(x, window, x.atom(name), XCB_ATOM_WINDOW);
    return value ? windows(*value).value(0) : 0;
}
} // namespace

quint32 inputFocus(X11Connection& x)
{
    XcbReply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(x.get(), xcb_get_input_focus(x.get()), nullptr));
    if (!reply || reply->focus == XCB_NONE || reply->focus == XCB_INPUT_FOCUS_POINTER_ROOT ||
        reply->focus == x.rootWindow()) {
        return 0;
    }
    return reply->focus;
}

quint32 topLevel(X11Connection& x, quint32 window)
{
    while (window && window != x.rootWindow()) {
        if (property(x, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING)) {
            return window;
        }
        XcbReply<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(x.get(), xcb_query_tree(x.get(), window), nullptr));
        window = tree ? tree->parent : 0;
    }
    return 0;
}

quint32 frontmostWindow(X11Connection& x)
{
    if (const quint32 active = windowProperty(x, x.rootWindow(), "_NET_ACTIVE_WINDOW")) {
        return active;
    }
    return topLevel(x, inputFocus(x));
}

QList<quint32> clientList(X11Connection& x)
{
    const std::optional<QByteArray> value =
        property(x, x.rootWindow(), x.atom("_NET_CLIENT_LIST"), XCB_ATOM_WINDOW);
    return value ? windows(*value) : QList<quint32>();
}

std::optional<WindowClass> windowClass(X11Connection& x, quint32 window)
{
    const std::optional<QByteArray> value = property(x, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
    if (!value) {
        return std::nullopt;
    }
    // Two NUL-terminated strings: the instance name, then the class name.
    const QList<QByteArray> parts = value->split('\0');
    return WindowClass{QString::fromLocal8Bit(parts.value(0)), QString::fromLocal8Bit(parts.value(1))};
}

bool isDesktopShell(X11Connection& x, quint32 window)
{
    const std::optional<QByteArray> value = property(x, window, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
    if (!value) {
        return false;
    }
    const QList<quint32> types = windows(*value);
    return types.contains(x.atom("_NET_WM_WINDOW_TYPE_DOCK")) ||
           types.contains(x.atom("_NET_WM_WINDOW_TYPE_DESKTOP"));
}

bool belongsToThisProcess(X11Connection& x, quint32 window)
{
    const std::optional<QByteArray> pid = property(x, window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    if (!pid || pid->size() != sizeof(quint32)) {
        return false;
    }
    quint32 value = 0;
    std::memcpy(&value, pid->constData(), sizeof value);
    if (value != quint32(QCoreApplication::applicationPid())) {
        return false;
    }
    // A process id means something only on the machine that gave it out.
    const std::optional<QByteArray> machine =
        property(x, window, XCB_ATOM_WM_CLIENT_MACHINE, XCB_ATOM_STRING);
    return !machine || QString::fromLocal8Bit(machine->split('\0').value(0)) == QSysInfo::machineHostName();
}

} // namespace X11Windows
