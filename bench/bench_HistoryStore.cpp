// Saving and loading a full dictation history (the largest limit the settings allow), each beside writing
// and reading the same bytes with a plain file call in the same run, so the ratio shows the store's overhead
// (JSON, the trip to the thread pool) independent of the machine's disk. The plain write replaces the file
// the way the store does (a new file, flushed to the disk, renamed over the old one). The CPU column is
// the whole process's, so the store's work on the thread pool counts, not only the waiting main thread.
#include "AsyncTest.h"
#include "DictationHistory/DictationHistoryStore.h"

#include <QCoreApplication>
#include <QFile>
#include <QSaveFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {
constexpr int fullHistory = 200;

// A dictation of a few sentences, with every optional field set, as the dashboard typically holds them.
const QString transcript = QStringLiteral(
    "Could you send me the revised figures for the third quarter before Friday, and include the notes from "
    "Tuesday's meeting so that everyone can review them ahead of the call?");

struct Fixture {
    QTemporaryDir folder;
    QString historyPath = folder.filePath(QStringLiteral("lumo/dictation-history.json"));
    QString plainPath = folder.filePath(QStringLiteral("plain.json"));
    DictationHistoryStore store{historyPath, fullHistory};
    QByteArray bytes;

    Fixture()
    {
        for (int index = 0; index < fullHistory; ++index) {
            addOne();
        }
        QFile file(historyPath);
        file.open(QIODevice::ReadOnly);
        bytes = file.readAll();
    }

    void addOne()
    {
        const Outcome added = awaitOutcome(
            store.add(transcript, transcript.toUpper(), QStringLiteral("openai-realtime"),
                      QStringLiteral("Clean text"), QStringLiteral("Text Editor"), QStringLiteral("en"),
                      QStringLiteral("en"), 12.5, 1.25, DictationInsertionStatus::inserted));
        if (!added.succeeded()) {
            qFatal("add failed: %s", qPrintable(added.errorText()));
        }
    }
};

Fixture& fixture()
{
    static Fixture instance;
    return instance;
}

void BM_AddToFullHistory(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        f.addOne();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_ListFullHistory(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        const Outcome listed = awaitOutcome(f.store.listRecent());
        benchmark::DoNotOptimize(listed.value->size());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_PlainWriteSameBytes(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QSaveFile file(f.plainPath);
        file.open(QIODevice::WriteOnly);
        file.write(f.bytes);
        file.commit();
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}

void BM_PlainReadSameBytes(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QFile file(f.historyPath);
        file.open(QIODevice::ReadOnly);
        benchmark::DoNotOptimize(file.readAll().size());
    }
    state.SetBytesProcessed(state.iterations() * f.bytes.size());
}
} // namespace

BENCHMARK(BM_AddToFullHistory)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PlainWriteSameBytes)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_ListFullHistory)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();
BENCHMARK(BM_PlainReadSameBytes)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime()->UseRealTime();

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
