#pragma once

#include "Foundation/PcmChunkChannel.h"

#include <QByteArray>

#include <memory>

// Cutting 16 kHz mono 16-bit PCM into chunks for the realtime engines.
namespace PcmChunking {
// The least 16 kHz input a realtime commit carries (0.4 s); shorter recordings are padded with silence.
constexpr qsizetype minimumCommitBytes = 12800;

// Bytes of 16 kHz input per chunk: chunkMilliseconds of audio, never less than 320 bytes (10 ms).
qsizetype chunkSize(qint64 chunkMilliseconds);
// A finished stream of consecutive slices of `pcm`, each chunkSize() long except possibly the last.
std::shared_ptr<PcmChunkChannel> chunkedStream(const QByteArray& pcm, qint64 chunkMilliseconds);
} // namespace PcmChunking
