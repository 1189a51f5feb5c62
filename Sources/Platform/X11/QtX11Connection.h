#pragma once

#include <cstdint>
#include <optional>

struct xcb_connection_t;

// Qt's own connection to the X server, for small queries on the main thread: each costs a round trip and
// no connection of its own. None when the application does not run on X.
struct QtX11Connection {
    xcb_connection_t* connection = nullptr;
    // The screen Qt opened the display on, and its root window.
    int screen = 0;
    std::uint32_t root = 0;

    static std::optional<QtX11Connection> get();
};
