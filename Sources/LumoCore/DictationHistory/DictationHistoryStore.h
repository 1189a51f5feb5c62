#pragma once

#include "DictationHistory/DictationHistoryItem.h"
#include "DictationHistory/DictationHistoryMovedAside.h"
#include "Foundation/AsyncMutex.h"
#include "Foundation/AtomicFile.h"

#include <QCoro/QCoroTask>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>

// The dictation history: one JSON file of records, newest first, capped at maxRecentCount. Nothing is kept in
// memory; every operation reads the file and every change rewrites it atomically (0600, in a 0700 folder).
//
// A file that does not hold a history is moved aside, never overwritten, and the operation that met it goes
// on with an empty history: the dictation being added is kept. Where the old contents went is handed to the
// moved-aside handler rather than reported as a failure. Likewise a change whose new file is in place but
// whose folder could not be flushed to the disk is done, and the unconfirmed handler hears that it may not be
// on the disk yet.
//
// Operations run one at a time, and so do the operations of every other store on the same file in this
// process, so two stores never lose each other's records. A task may outlive its store.
class DictationHistoryStore {
public:
    using Clock = std::function<QDateTime()>;
    using MovedAsideHandler = std::function<void(const DictationHistoryMovedAside&)>;
    using UnconfirmedHandler = std::function<void(const AtomicFile::DurabilityUnconfirmed&)>;

    static QDateTime systemClock();
    // "dictation-history.json" in the program's data folder ($XDG_DATA_HOME/lumo).
    static QString defaultFilePath();

    // Touches no file. A cap below 1 counts as 1.
    DictationHistoryStore(QString filePath, qint64 maxRecentCount,
                          Clock clock = &DictationHistoryStore::systemClock);

    const QString& filePath() const { return m_config.filePath; }
    qint64 maxRecentCount() const { return m_config.maxRecentCount; }

    // Called on the awaiting thread, before the operation that moved a file aside returns; operations started
    // earlier keep the handler they started with. It may run after the store is gone, so it guards what it
    // captures.
    void setMovedAsideHandler(MovedAsideHandler handler) { m_config.onMovedAside = std::move(handler); }
    // The same for a change that is done but may not be on the disk yet.
    void setUnconfirmedHandler(UnconfirmedHandler handler) { m_config.onUnconfirmed = std::move(handler); }

    // Adds a record with a new id and the clock's time and returns it; none when rawTranscript is blank
    // (nothing is read or written then). Blank optional texts are stored as absent.
    [[nodiscard]] QCoro::Task<std::optional<DictationHistoryItem>>
    add(QString rawTranscript, std::optional<QString> cleanedTranscript, QString backend,
        std::optional<QString> modeName, std::optional<QString> targetAppName,
        std::optional<QString> detectedLanguage, std::optional<QString> requestedLanguage,
        std::optional<double> audioDurationSeconds, double elapsedTranscriptionSeconds,
        DictationInsertionStatus insertionStatus) const;
    [[nodiscard]] QCoro::Task<QList<DictationHistoryItem>> listRecent() const;
    // True when a record with that id was removed; the file is not written otherwise.
    [[nodiscard]] QCoro::Task<bool> delete_(QUuid id) const;
    [[nodiscard]] QCoro::Task<void> clear() const;

    // Newest createdAt first; equal dates by descending id text. Stable.
    static void sortNewestFirst(QList<DictationHistoryItem>& items);

private:
    struct Config {
        QString filePath;
        qint64 maxRecentCount = 1;
        Clock clock;
        std::shared_ptr<AsyncMutex> fileLock; // shared by every store on this file
        MovedAsideHandler onMovedAside;
        UnconfirmedHandler onUnconfirmed;
    };

    static void report(const Config& config, const std::optional<DictationHistoryMovedAside>& movedAside,
                       const std::optional<AtomicFile::DurabilityUnconfirmed>& unconfirmed);

    static QCoro::Task<std::optional<DictationHistoryItem>> addImpl(Config config, DictationHistoryItem item);
    static QCoro::Task<QList<DictationHistoryItem>> listRecentImpl(Config config);
    static QCoro::Task<bool> deleteImpl(Config config, QUuid id);
    static QCoro::Task<void> clearImpl(Config config);

    Config m_config;
};
