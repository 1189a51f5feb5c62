// Model load time and real-time factor of the on-device engine, on the generated tiny model (the library's
// cost per window and per token, not the accuracy or speed of a real model). The real-time factor counter is
// seconds of processing per second of audio; compare the thread counts within one run.
#include "Backends/OnDevice/WhisperContext.h"
#include "TinyWhisperModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>

namespace {
constexpr double audioSeconds = 10.0;

const QString& modelPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString file = folder.path() + QStringLiteral("/ggml-tiny-random.bin");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(TinyWhisperModel::bytes()) < 0) {
            qFatal("cannot write the benchmark model");
        }
        return file;
    }();
    return path;
}

std::vector<float> generatedAudio()
{
    std::vector<float> samples(size_t(audioSeconds * 16000));
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / 16000.0;
        samples[i] =
            float(0.3 * std::sin(2 * M_PI * 220 * t) + 0.2 * std::sin(2 * M_PI * 330 * t * (1 + t / 20)));
    }
    return samples;
}

void modelLoad(benchmark::State& state)
{
    for (auto _ : state) {
        auto context = WhisperContext::load(modelPath());
        benchmark::DoNotOptimize(context.get());
    }
}

void transcribeTenSeconds(benchmark::State& state)
{
    const auto context = WhisperContext::load(modelPath());
    const std::vector<float> samples = generatedAudio();
    WhisperDecodingOptions options;
    options.language = QStringLiteral("en");
    options.threads = state.range(0) > 0 ? int(state.range(0)) : int(std::thread::hardware_concurrency());
    const std::atomic_bool abort{false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(context->transcribe(samples, options, abort));
    }
    state.SetLabel(std::to_string(options.threads) + " threads");
    state.counters["real_time_factor"] = benchmark::Counter(
        audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(modelLoad)->Unit(benchmark::kMillisecond)->UseRealTime();
// 0 stands for one thread per core.
BENCHMARK(transcribeTenSeconds)->Arg(1)->Arg(2)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
