#include "Backends/Upload/Pcm16Recording.h"

#include "Backends/Upload/PCM16WAV.h"

#include <cstring>

Pcm16Recording Pcm16Recording::of(QList<QByteArray> chunks, qint64 sampleRate)
{
    Pcm16Recording recording;
    recording.sampleRate = sampleRate;
    recording.chunks = std::move(chunks);
    for (const QByteArray& chunk : std::as_const(recording.chunks)) {
        recording.bytes += chunk.size();
    }
    return recording;
}

double Pcm16Recording::durationSeconds() const
{
    return sampleRate > 0 ? double(bytes / 2) / double(sampleRate) : 0;
}

qint64 Pcm16Recording::wavSize() const
{
    return PCM16WAV::headerSize + bytes;
}

void Pcm16Recording::moveWavTo(char* destination, const QString& name)
{
    const QByteArray header = PCM16WAV::header(bytes, sampleRate, name);
    std::memcpy(destination, header.constData(), size_t(header.size()));
    destination += header.size();
    for (QByteArray& chunk : chunks) {
        std::memcpy(destination, chunk.constData(), size_t(chunk.size()));
        destination += chunk.size();
        chunk = QByteArray();
    }
    chunks.clear();
}
