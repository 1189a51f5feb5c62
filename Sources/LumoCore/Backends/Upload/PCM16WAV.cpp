#include "Backends/Upload/PCM16WAV.h"

#include "Foundation/AtomicFile.h"
#include "Foundation/FileError.h"

#include <QtEndian>

#include <cstring>
#include <limits>

namespace {
constexpr qint64 kMaxUInt32 = std::numeric_limits<quint32>::max();

// Writes the fields of the header one after the other.
class HeaderWriter {
public:
    explicit HeaderWriter(char* at)
        : m_at(at)
    {
    }
    void tag(const char (&name)[5])
    {
        std::memcpy(m_at, name, 4);
        m_at += 4;
    }
    void uint32(qint64 value)
    {
        qToLittleEndian(static_cast<quint32>(value), m_at);
        m_at += 4;
    }
    void uint16(quint16 value)
    {
        qToLittleEndian(value, m_at);
        m_at += 2;
    }

private:
    char* m_at;
};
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
    QByteArray buffer(headerSize, Qt::Uninitialized);
    HeaderWriter header(buffer.data());
    header.tag("RIFF");
    header.uint32(36 + dataSize);
    header.tag("WAVE");
    header.tag("fmt ");
    header.uint32(16);
    header.uint16(1); // integer PCM
    header.uint16(1); // mono
    header.uint32(sampleRate);
    header.uint32(sampleRate * 2);
    header.uint16(2);
    header.uint16(16);
    header.tag("data");
    header.uint32(dataSize);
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
