// Model load time and real-time factor of the on-device engine, on the generated tiny model (the library's
// cost per window and per token, not the accuracy or speed of a real model). The real-time factor counter is
// seconds of processing per second of audio, one row per thread count, so the default thread count can be
// checked on a real model by pointing LUMO_BENCH_WHISPER_MODEL at its file. Every figure is warm: the model
// stays loaded across the calls, as it does between dictations, and a warm-up call runs before the timing.
#include "Backends/OnDevice/WhisperContext.h"
#include "TinyWhisperModel.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cmath>

namespace {
constexpr double audioSeconds = 10.0;

const QString& modelPath()
{
    static QTemporaryDir folder;
    static const QString path = [] {
        const QString given = qEnvironmentVariable("LUMO_BENCH_WHISPER_MODEL");
        if (!given.isEmpty()) {
            return given;
        }
        const QString file = folder.path() + QStringLiteral("/ggml-tiny-random.bin");
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(TinyWhisperModel::bytes()) < 0) {
            qFatal("cannot write the benchmark model");
        }
        return file;
    }();
    return path;
}

// Loaded once for every transcription case, like the engine keeps its model between dictations.
WhisperContext& loadedModel()
{
    static const std::unique_ptr<WhisperContext> context = WhisperContext::load(modelPath());
    return *context;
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
    WhisperContext& context = loadedModel();
    static const std::vector<float> samples = generatedAudio();
    WhisperDecodingOptions options;
    options.language = QStringLiteral("en");
    options.threads = int(state.range(0));
    const std::atomic_bool abort{false};
    for (auto _ : state) {
        benchmark::DoNotOptimize(context.transcribe(samples, options, abort));
    }
    state.SetLabel(options.threads > 0 ? std::to_string(options.threads) + " threads"
                                       : std::string("default threads (one per core, at most four)"));
    state.counters["real_time_factor"] = benchmark::Counter(
        audioSeconds * double(state.iterations()), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
} // namespace

BENCHMARK(modelLoad)->Unit(benchmark::kMillisecond)->MinWarmUpTime(0.2)->UseRealTime();
// 0 stands for the engine's default. Each case warms up first, then runs for at least two seconds: one slow
// call would otherwise be the only one, and a cold one.
BENCHMARK(transcribeTenSeconds)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinWarmUpTime(0.5)
    ->MinTime(2.0)
    ->UseRealTime();
BENCHMARK_MAIN();
