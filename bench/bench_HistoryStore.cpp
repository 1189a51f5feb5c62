// Saving to and loading a full dictation history (the largest limit the settings allow), each beside writing
// and reading the same bytes with a plain file call, in interleaved rounds (the second plain call is the
// noise floor), so the ratio shows the store's overhead (JSON, the trip to the thread pool) independent of
// the machine's disk. The plain write replaces the file the way the store does (a new file, flushed to the
// disk, renamed over the old one). The full history is written once up front: adding its records one by one
// would flush the file to the disk two hundred times, which takes minutes on a busy disk.
#include "AsyncTest.h"
#include "DictationHistory/DictationHistoryStore.h"
#include "GoalReport.h"
#include "InterleavedRounds.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>
#include <QTemporaryDir>

#include <cstdio>
#include <optional>

namespace {
constexpr int fullHistory = 200;
constexpr int rounds = 20;

// A dictation of a few sentences, with every optional field set, as the dashboard typically holds them.
const QString transcript = QStringLiteral(
    "Could you send me the revised figures for the third quarter before Friday, and include the notes from "
    "Tuesday's meeting so that everyone can review them ahead of the call?");

QByteArray fullHistoryFile()
{
    QJsonArray records;
    const QDateTime newest = QDateTime::currentDateTimeUtc();
    for (int index = 0; index < fullHistory; ++index) {
        records.append(DictationHistoryItem{
            QUuid::createUuid(), transcript, transcript.toUpper(), QStringLiteral("openai-realtime"),
            QStringLiteral("Clean text"), QStringLiteral("Text Editor"), QStringLiteral("en"),
            QStringLiteral("en"), 12.5, 1.25, DictationInsertionStatus::inserted, newest.addSecs(-60 * index)}
                           .toJson());
    }
    return QJsonDocument(records).toJson(QJsonDocument::Indented);
}

bool writeSynced(const QString& path, const QByteArray& bytes)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

template <typename Operation> std::optional<double> timed(Operation operation)
{
    QElapsedTimer timer;
    timer.start();
    if (!operation()) {
        return std::nullopt;
    }
    return double(timer.nsecsElapsed()) / 1e6;
}
} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QTemporaryDir folder;
    const QString historyPath = folder.filePath(QStringLiteral("lumo/dictation-history.json"));
    const QString plainPath = folder.filePath(QStringLiteral("plain.json"));
    const QByteArray bytes = fullHistoryFile();
    const DictationHistoryStore store(historyPath, fullHistory);
    if (!QDir(folder.path()).mkdir(QStringLiteral("lumo")) || !writeSynced(historyPath, bytes)) {
        std::fprintf(stderr, "bench_HistoryStore could not write the history file\n");
        return 1;
    }
    const auto listed = awaitOutcome(store.listRecent());
    if (!listed.succeeded() || listed.value->size() != fullHistory) {
        std::fprintf(stderr, "bench_HistoryStore: the store did not read the history it was given\n");
        return 1;
    }

    // Once the history is full, every addition drops the oldest record: the file keeps its size.
    const auto add = [&] {
        return timed([&] {
            return awaitOutcome(store.add(transcript, transcript.toUpper(), QStringLiteral("openai-realtime"),
                                          QStringLiteral("Clean text"), QStringLiteral("Text Editor"),
                                          QStringLiteral("en"), QStringLiteral("en"), 12.5, 1.25,
                                          DictationInsertionStatus::inserted))
                .succeeded();
        });
    };
    const auto plainWrite = [&] { return timed([&] { return writeSynced(plainPath, bytes); }); };
    InterleavedRounds saves(add, plainWrite);
    const auto list = [&] {
        return timed([&] {
            const auto recent = awaitOutcome(store.listRecent());
            return recent.succeeded() && recent.value->size() == fullHistory;
        });
    };
    const auto plainRead = [&] {
        return timed([&] {
            QFile file(historyPath);
            return file.open(QIODevice::ReadOnly) && file.readAll().size() > 0;
        });
    };
    InterleavedRounds loads(list, plainRead);
    if (!saves.run(rounds, 1) || !loads.run(rounds, 1)) {
        std::fprintf(stderr, "bench_HistoryStore: the store or the plain file call failed\n");
        return 1;
    }
    GoalReport::comparison(
        QStringLiteral("adding to a full history of %1 against a plain synced write of its bytes")
            .arg(fullHistory),
        saves.contestant(), saves.baseline(), saves.baselineAgain(), QStringLiteral("ms"));
    GoalReport::comparison(
        QStringLiteral("listing a full history of %1 against a plain read of its bytes").arg(fullHistory),
        loads.contestant(), loads.baseline(), loads.baselineAgain(), QStringLiteral("ms"));
    return 0;
}
