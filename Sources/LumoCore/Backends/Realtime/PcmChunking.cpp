#include "Backends/Realtime/PcmChunking.h"

#include <algorithm>

namespace PcmChunking {

qsizetype chunkSize(qint64 chunkMilliseconds)
{
    constexpr qint64 bytesPerSecond = 32000;
    constexpr qint64 smallest = 320;
    return qsizetype(std::max(smallest, chunkMilliseconds * bytesPerSecond / 1000));
}

std::shared_ptr<PcmChunkChannel> chunkedStream(const QByteArray& pcm, qint64 chunkMilliseconds)
{
    auto stream = PcmChunkChannel::create();
    const qsizetype size = chunkSize(chunkMilliseconds);
    for (qsizetype offset = 0; offset < pcm.size(); offset += size) {
        stream->push(pcm.mid(offset, size));
    }
    stream->finish();
    return stream;
}

} // namespace PcmChunking
