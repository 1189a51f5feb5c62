#include "Backends/Realtime/PcmChunking.h"

#include <QtEndian>

#include <algorithm>
#include <cmath>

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

QByteArray resamplePCM16(const QByteArray& pcm, int fromRate, int toRate)
{
    if (fromRate == toRate) {
        return pcm;
    }
    const qsizetype n = pcm.size() / 2;
    if (n == 0) {
        return {};
    }
    const auto sample = [&](qsizetype index) {
        return double(qFromLittleEndian<qint16>(pcm.constData() + 2 * std::min(index, n - 1)));
    };
    const auto m = qsizetype(std::round(double(n) * toRate / fromRate));
    if (m <= 0) {
        return {};
    }
    QByteArray out(2 * m, Qt::Uninitialized);
    for (qsizetype i = 0; i < m; ++i) {
        const double position = double(i) * fromRate / toRate;
        const auto k = qsizetype(std::floor(position));
        const double a = sample(k);
        const double b = sample(k + 1);
        const double value = std::clamp(std::round(a + (b - a) * (position - double(k))), -32768.0, 32767.0);
        qToLittleEndian<qint16>(qint16(value), out.data() + 2 * i);
    }
    return out;
}

} // namespace PcmChunking
