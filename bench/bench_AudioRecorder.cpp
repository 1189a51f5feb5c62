// CPU time the capture thread spends per second of audio: the recorder (level, copy into the channel) against
// a bare libpulse client that does nothing with its buffers, in interleaved rounds of the recorder and two
// bare captures (the second one is the noise floor). Each capture takes the same amount of audio from the
// test microphone, which a paced writer keeps delivering the whole time: a recording never waits for samples
// that were written before it started and are gone. Needs the sound server that scripts/test.sh starts
// (PULSE_SERVER, LUMO_TEST_MIC_FIFO).
#include "AsyncTest.h"
#include "AudioRecorder.h"
#include "BarePulseCapture.h"
#include "GoalReport.h"
#include "InterleavedRounds.h"
#include "PacedMicrophone.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <optional>

namespace {
constexpr int audioSeconds = 4;
constexpr int rounds = 5;
constexpr qint64 bytesPerSecond = 32000;
constexpr qint64 audioBytes = audioSeconds * bytesPerSecond;
constexpr int limitMs = 60000;

qint64 threadCpuNanoseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}

// Thread CPU time at the audio thread's first and last buffer, and the bytes that came after the first.
struct CpuMeter {
    std::atomic<qint64> firstCpu{-1};
    std::atomic<qint64> lastCpu{0};
    std::atomic<qint64> bytes{0};
    std::atomic<qint64> bytesAfterFirst{0};

    // Called on the audio thread.
    void buffer(qint64 size)
    {
        const qint64 now = threadCpuNanoseconds();
        qint64 unset = -1;
        if (!firstCpu.compare_exchange_strong(unset, now)) {
            lastCpu = now;
            bytesAfterFirst += size;
        }
        bytes += size;
    }
    // CPU nanoseconds per second of audio.
    double perAudioSecond() const
    {
        return bytesAfterFirst > 0 ? double(lastCpu - firstCpu) / (double(bytesAfterFirst) / bytesPerSecond)
                                   : 0;
    }
};

// Microseconds of thread CPU per second of audio; none when the capture failed.
std::optional<double> bareCapture()
{
    CpuMeter meter;
    const bool recorded = BarePulseCapture::record(
        [&](std::size_t bytes) {
            meter.buffer(qint64(bytes));
            return meter.bytes >= audioBytes;
        },
        limitMs);
    return recorded ? std::optional(meter.perAudioSecond() / 1e3) : std::nullopt;
}

std::optional<double> recorderCapture()
{
    CpuMeter meter;
    AudioRecorder recorder;
    // The level callback is the last thing the audio thread does before it pushes a buffer.
    auto channel = recorder.start([&meter](double) { meter.buffer(0); });
    qint64 received = 0;
    qint64 first = -1;
    while (received < audioBytes) {
        auto chunk = awaitOutcome(channel->next());
        if (!chunk.succeeded() || !*chunk.value) {
            break;
        }
        received += (*chunk.value)->size();
        if (first < 0) {
            first = (*chunk.value)->size();
        }
    }
    recorder.stop();
    if (received < audioBytes) {
        return std::nullopt;
    }
    meter.bytesAfterFirst = received - first;
    return meter.perAudioSecond() / 1e3;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER") || qEnvironmentVariableIsEmpty("LUMO_TEST_MIC_FIFO")) {
        std::fprintf(stderr, "bench_AudioRecorder needs the sound server of scripts/test.sh (PULSE_SERVER, "
                             "LUMO_TEST_MIC_FIFO)\n");
        return 1;
    }
    const PacedMicrophone microphone;
    InterleavedRounds captures(recorderCapture, bareCapture);
    // One round to warm up: the first capture connects to the sound server.
    if (!captures.run(rounds, 1)) {
        std::fprintf(stderr, "bench_AudioRecorder: a capture failed or ended early\n");
        return 1;
    }
    GoalReport::comparison(
        QStringLiteral("capture thread CPU per second of audio against a bare libpulse client"),
        captures.contestant(), captures.baseline(), captures.baselineAgain(), QStringLiteral("us"));
    return 0;
}
