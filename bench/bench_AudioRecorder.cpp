// CPU time the capture thread spends per second of audio: the recorder (level, copy into the channel) against
// a bare libpulse client that does nothing with its buffers, in rounds of the recorder between two bare
// captures (the second one is the noise floor). Needs the sound server that scripts/test.sh starts
// (PULSE_SERVER, LUMO_TEST_MIC_FIFO).
#include "AsyncTest.h"
#include "AudioRecorder.h"
#include "BarePulseCapture.h"
#include "GoalReport.h"
#include "TestMicrophone.h"

#include <QCoreApplication>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <thread>

namespace {
constexpr int audioSeconds = 4;
constexpr int rounds = 5;
constexpr qint64 bytesPerSecond = 32000;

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

double bareCapture(const QByteArray& audio)
{
    CpuMeter meter;
    std::thread feeder([&audio] { TestMicrophone::feed(audio); });
    const bool recorded = BarePulseCapture::record(
        [&](std::size_t bytes) {
            meter.buffer(qint64(bytes));
            return meter.bytes >= audio.size();
        },
        60000);
    feeder.join();
    return recorded ? meter.perAudioSecond() : -1;
}

double recorderCapture(const QByteArray& audio)
{
    CpuMeter meter;
    AudioRecorder recorder;
    // The level callback is the last thing the audio thread does before it pushes a buffer.
    auto channel = recorder.start([&meter](double) { meter.buffer(0); });
    TestMicrophone::feed(audio);
    qint64 received = 0;
    qint64 first = -1;
    while (received < audio.size()) {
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
    meter.bytesAfterFirst = received - first;
    return meter.perAudioSecond();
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
    const QByteArray audio = TestMicrophone::sine(audioSeconds * 16000);
    QList<double> recorderCpu;
    QList<double> bareCpu;
    QList<double> bareAgainCpu;
    for (int round = 0; round < rounds; ++round) {
        bareCpu.append(bareCapture(audio) / 1e3);
        recorderCpu.append(recorderCapture(audio) / 1e3);
        bareAgainCpu.append(bareCapture(audio) / 1e3);
    }
    std::printf("capture thread CPU per second of audio: %.1f us, %.2f x the bare libpulse client's %.1f us "
                "(medians of %d rounds; the bare client against itself %.2f x)\n",
                GoalReport::quantile(recorderCpu, 0.5),
                GoalReport::quantile(recorderCpu, 0.5) / GoalReport::quantile(bareCpu, 0.5),
                GoalReport::quantile(bareCpu, 0.5), rounds,
                GoalReport::quantile(bareAgainCpu, 0.5) / GoalReport::quantile(bareCpu, 0.5));
    return 0;
}
