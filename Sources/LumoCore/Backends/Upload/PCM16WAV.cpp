#include "Backends/Upload/PCM16WAV.h"

#include "Foundation/AtomicFile.h"
#include "Foundation/FileError.h"

#include <QtEndian>

#include <limits>

namespace {
constexpr qint64 kMaxUInt32 = std::numeric_limits<quint32>::max();

void appendUInt32(QByteArray& buffer, qint64 value)
{
    char bytes[4];
    qToLittleEndian(static_cast<quint32>(value), bytes);
    buffer.append(bytes, 4);
}

void appendUInt16(QByteArray& buffer, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    buffer.append(bytes, 2);
}
} // namespace

namespace PCM16WAV {

bool fits(qint64 dataSize, qint64 sampleRate)
{
    return sampleRate >= 0 && dataSize >= 0 && sampleRate * 2 <= kMaxUInt32 && dataSize <= kMaxUInt32 - 36;
}

QByteArray header(qint64 dataSize, qint64 sampleRate, const QString& path)
{
    if (!fits(dataSize, sampleRate)) {
        throw FileError(FileError::Operation::write, path,
                        QStringLiteral("the audio does not fit a WAV file (%1 bytes at %2 Hz)")
                            .arg(dataSize)
                            .arg(sampleRate));
    }
    QByteArray buffer;
    buffer.reserve(headerSize);
    buffer.append("RIFF");
    appendUInt32(buffer, 36 + dataSize);
    buffer.append("WAVE");
    buffer.append("fmt ");
    appendUInt32(buffer, 16);
    appendUInt16(buffer, 1); // integer PCM
    appendUInt16(buffer, 1); // mono
    appendUInt32(buffer, sampleRate);
    appendUInt32(buffer, sampleRate * 2);
    appendUInt16(buffer, 2);
    appendUInt16(buffer, 16);
    buffer.append("data");
    appendUInt32(buffer, dataSize);
    return buffer;
}

void write(const QByteArray& samples, qint64 sampleRate, const QString& path)
{
    // Header and samples go out as two writes into the same file rather than one joined buffer, so a long
    // recording is not held in memory twice; the file still appears whole or not at all.
    const QByteArray head = header(samples.size(), sampleRate, path);
    AtomicFile::write(path, {head, samples});
}

} // namespace PCM16WAV
