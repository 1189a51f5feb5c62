#pragma once

// The barest recording client for a baseline: libpulse's threaded main loop, a connection of its own and one
// record stream of 16 kHz mono with 10 ms buffers, made anew for every capture and torn down after it. What
// its first buffer takes is what the sound server and the source take.
#include <cstddef>
#include <functional>

namespace BarePulseCapture {
// Records until `onBuffer` (called on the client's own thread with each buffer's size) says it has enough;
// false when the capture failed or did not end within `limitMs`.
bool record(const std::function<bool(std::size_t bytes)>& onBuffer, int limitMs);
// Milliseconds from the start of a capture (connecting included) to its first buffer; negative when it
// failed or nothing came within `limitMs`.
double timeToFirstBuffer(int limitMs);
} // namespace BarePulseCapture
