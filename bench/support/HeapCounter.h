#pragma once

#include <QtGlobal>

// Live heap bytes and their high-water mark, counted by wrapping the C allocator (Qt's byte arrays allocate
// through it). Linking this file into a program replaces malloc and friends for the whole program. Under
// AddressSanitizer, which brings an allocator of its own, nothing is counted.
namespace HeapCounter {
bool isCounting();
qint64 liveBytes();
qint64 peakBytes();
// Starts a new high-water mark at the bytes live now.
void resetPeak();
} // namespace HeapCounter
