#pragma once

#include <QByteArray>
#include <QString>

// The one WAV layout this system writes: a 44-byte RIFF header (PCM, mono, 16-bit) followed by the samples
// exactly as given, little-endian, no other chunks and no pad byte after an odd byte count.
namespace PCM16WAV {
constexpr qint64 headerSize = 44;

// Whether the 32-bit header fields can hold this sample rate (and twice it) and 36 + dataSize.
bool fits(qint64 dataSize, qint64 sampleRate);

// The header for `dataSize` sample bytes; throws FileError (write) when the values do not fit.
QByteArray header(qint64 dataSize, qint64 sampleRate, const QString& path);

// Writes header and samples to `path` in one atomic replace, readable by the owner only (0600).
// Throws FileError when the file cannot be written or the audio does not fit the layout.
void write(const QByteArray& samples, qint64 sampleRate, const QString& path);
} // namespace PCM16WAV
