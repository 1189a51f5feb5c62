#include "Platform/X11/QtX11Connection.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>

std::optional<QtX11Connection> QtX11Connection::get()
{
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) {
        return std::nullopt;
    }
    QtX11Connection result;
    result.connection = x11->connection();
    // Qt connects to the display that DISPLAY names, on the screen it names.
    char* host = nullptr;
    int display = 0;
    if (!xcb_parse_display(nullptr, &host, &display, &result.screen)) {
        result.screen = 0;
    }
    std::free(host);
    xcb_screen_iterator_t roots = xcb_setup_roots_iterator(xcb_get_setup(result.connection));
    for (int index = 0; index < result.screen && roots.rem; ++index) {
        xcb_screen_next(&roots);
    }
    if (!roots.rem) {
        return std::nullopt;
    }
    result.root = roots.data->root;
    return result;
}
