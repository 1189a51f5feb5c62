#include "Flow/AudioInstrumentation.h"

#include "Foundation/Detached.h"

#include <QUuid>
#include <QtEndian>

#include <algorithm>
#include <cstdlib>

namespace {
// A long recording produces a handful of lines, not one per chunk.
constexpr qint64 chunkLineEvery = 20;

QCoro::Task<void> relay(std::shared_ptr<PcmChunkChannel> input, std::shared_ptr<PcmChunkChannel> output,
                        qint64 sampleRate, QString label, DiagnosticSink log)
{
    const QString prefix = QStringLiteral("Audio stream ") + label;
    log(prefix + QStringLiteral(" opened. sampleRate=%1").arg(sampleRate));
    qint64 chunks = 0;
    qint64 totalBytes = 0;
    qint64 peak = 0;
    qint64 nonZeroBytes = 0;
    try {
        while (std::optional<QByteArray> chunk = co_await input->next()) {
            ++chunks;
            totalBytes += chunk->size();
            const AudioInstrumentation::Pcm16Stats stats = AudioInstrumentation::pcm16Stats(*chunk);
            peak = std::max(peak, stats.peak);
            nonZeroBytes += stats.nonZeroBytes;
            if (chunks == 1 || chunks % chunkLineEvery == 0) {
                log(prefix +
                    QStringLiteral(" chunk=%1, totalBytes=%2, chunkBytes=%3, peak=%4, nonZeroBytes=%5")
                        .arg(chunks)
                        .arg(totalBytes)
                        .arg(chunk->size())
                        .arg(peak)
                        .arg(nonZeroBytes));
            }
            output->push(std::move(*chunk));
        }
        output->finish();
    } catch (...) {
        output->fail(std::current_exception());
        co_return;
    }
    const double seconds = sampleRate > 0 ? double(totalBytes / 2) / double(sampleRate) : 0;
    log(prefix + QStringLiteral(" finished. chunks=%1, bytes=%2, duration=%3s, peak=%4, nonZeroBytes=%5")
                     .arg(chunks)
                     .arg(totalBytes)
                     .arg(QString::asprintf("%.2f", seconds))
                     .arg(peak)
                     .arg(nonZeroBytes));
}
} // namespace

namespace AudioInstrumentation {

Pcm16Stats pcm16Stats(const QByteArray& chunk)
{
    Pcm16Stats stats;
    stats.nonZeroBytes = chunk.size() - chunk.count('\0');
    const char* data = chunk.constData();
    for (qsizetype offset = 0; offset + 1 < chunk.size(); offset += 2) {
        const qint64 sample = qFromLittleEndian<qint16>(data + offset);
        stats.peak = std::max(stats.peak, std::abs(sample));
    }
    return stats;
}

SpeechToTextAudio instrument(const SpeechToTextAudio& audio, DiagnosticSink log)
{
    const SpeechToTextAudio::Pcm16Stream* stream = audio.asPcm16Stream();
    if (!stream) {
        return audio;
    }
    const QString label = QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toUpper();
    auto output = PcmChunkChannel::create();
    startDetached(relay(stream->stream, output, stream->sampleRate, label, std::move(log)),
                  QStringLiteral("audio instrumentation"));
    return SpeechToTextAudio::pcm16Stream(output, stream->sampleRate);
}

} // namespace AudioInstrumentation
