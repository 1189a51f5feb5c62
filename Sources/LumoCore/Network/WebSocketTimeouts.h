#pragma once

#include <chrono>

// How long a WebSocket may wait. Qt's own transfer time-out does not reach a WebSocket, so the connection
// keeps these itself.
struct WebSocketTimeouts {
    std::chrono::milliseconds handshake{60000}; // from open() until the upgrade has been answered
    std::chrono::milliseconds idle{60000};      // an open socket with no traffic in either direction
};
