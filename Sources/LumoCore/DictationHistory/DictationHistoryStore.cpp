#include "DictationHistory/DictationHistoryStore.h"

#include "Foundation/AtomicFile.h"
#include "Foundation/DamagedCopy.h"
#include "Foundation/FileError.h"
#include "Foundation/Json.h"
#include "Foundation/LinkTarget.h"
#include "Foundation/OffThread.h"
#include "Foundation/PrivateFolders.h"
#include "Platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

#include <algorithm>

namespace {
using Items = QList<DictationHistoryItem>;

std::optional<QString> nilIfBlank(std::optional<QString> text)
{
    if (text && text->trimmed().isEmpty()) {
        return std::nullopt;
    }
    return text;
}

// One lock per history file in this process, so stores re-created on a settings reload queue behind the
// operations their predecessors still have running.
std::shared_ptr<AsyncMutex> lockForFile(const QString& filePath)
{
    static QHash<QString, std::weak_ptr<AsyncMutex>> locks;
    const QString key = QDir::cleanPath(QFileInfo(filePath).absoluteFilePath());
    std::shared_ptr<AsyncMutex> lock = locks.value(key).lock();
    if (!lock) {
        lock = std::make_shared<AsyncMutex>();
        locks.insert(key, lock);
    }
    return lock;
}

// The records that can be read, in file order. A record that cannot be read is dropped on its own and
// counted, so one damaged record never hides the others.
struct Decoded {
    Items items;
    qsizetype dropped = 0;
    QString firstReason;
};

Decoded decode(const QByteArray& data)
{
    const QJsonArray array = Json::parseArray(data);
    Decoded decoded;
    decoded.items.reserve(array.size());
    for (qsizetype index = 0; index < array.size(); ++index) {
        try {
            decoded.items.append(DictationHistoryItem::fromJson(
                Json::object(array.at(index), QStringLiteral("[%1]").arg(index))));
        } catch (const JsonError& error) {
            if (decoded.dropped++ == 0) {
                decoded.firstReason = error.description();
            }
        }
    }
    return decoded;
}

QByteArray encode(const Items& items)
{
    QJsonArray array;
    for (const DictationHistoryItem& item : items) {
        array.append(item.toJson());
    }
    return QJsonDocument(array).toJson(QJsonDocument::Indented);
}

using Unconfirmed = std::optional<AtomicFile::DurabilityUnconfirmed>;

struct Loaded {
    Items items;
    std::optional<DictationHistoryMovedAside> movedAside;
    // The records that could be read were written back, but may not be on the disk yet.
    Unconfirmed unconfirmed;
};

Unconfirmed writeFile(const QString& filePath, const QByteArray& data);

// The records in file order. Missing or empty file: none. Not a history at all: moved aside, and none. Some
// records unreadable: the file as it was is kept aside, and the others are written back at once, so that the
// damage is kept and reported once.
Loaded loadItems(const QString& filePath)
{
    if (!QFileInfo::exists(filePath)) {
        return {};
    }
    QFile file(filePath);
    if (!file.open(QIODevice::ReadOnly)) {
        throw FileError(FileError::Operation::read, filePath, file.errorString());
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        throw FileError(FileError::Operation::read, filePath, file.errorString());
    }
    file.close();
    if (data.isEmpty()) {
        return {};
    }
    Decoded decoded;
    try {
        decoded = decode(data);
    } catch (const JsonError& error) {
        // A history kept behind a link moves aside beside the file the link names; the link stays, and the
        // new history is written through it.
        return {{},
                DictationHistoryMovedAside{DamagedCopy::move(LinkTarget::resolve(filePath)),
                                           error.description(), 0},
                std::nullopt};
    }
    if (decoded.dropped == 0) {
        return {std::move(decoded.items), std::nullopt, std::nullopt};
    }
    const QString keptAs = DamagedCopy::write(filePath, data);
    Unconfirmed unconfirmed = writeFile(filePath, encode(decoded.items));
    return {std::move(decoded.items),
            DictationHistoryMovedAside{keptAs, decoded.firstReason, decoded.dropped}, std::move(unconfirmed)};
}

// Replaced only once every byte of the new file is on the disk: a full disk leaves the old history as it was.
Unconfirmed writeFile(const QString& filePath, const QByteArray& data)
{
    return AtomicFile::writeDurably(filePath, {data});
}

Unconfirmed saveItems(const QString& filePath, Items items, qint64 maxRecentCount)
{
    DictationHistoryStore::sortNewestFirst(items);
    if (items.size() > maxRecentCount) {
        items.resize(maxRecentCount);
    }
    // Transcripts are nobody else's.
    createPrivateFolders(QFileInfo(filePath).path());
    return writeFile(filePath, encode(items));
}
} // namespace

QDateTime DictationHistoryStore::systemClock()
{
    return QDateTime::currentDateTimeUtc();
}

QString DictationHistoryStore::defaultFilePath()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (base.isEmpty()) {
        base = PrivateTempFolder::path();
    }
    return base + QStringLiteral("/lumo/dictation-history.json");
}

DictationHistoryStore::DictationHistoryStore(QString filePath, qint64 maxRecentCount, Clock clock)
    : m_config{filePath, std::max<qint64>(maxRecentCount, 1), std::move(clock), lockForFile(filePath), {}, {}}
{
}

// The last write of an operation tells whether the file is on the disk: a folder flushed after an earlier
// write of it holds that one too.
void DictationHistoryStore::report(const Config& config,
                                   const std::optional<DictationHistoryMovedAside>& movedAside,
                                   const std::optional<AtomicFile::DurabilityUnconfirmed>& unconfirmed)
{
    if (movedAside && config.onMovedAside) {
        config.onMovedAside(*movedAside);
    }
    if (unconfirmed && config.onUnconfirmed) {
        config.onUnconfirmed(*unconfirmed);
    }
}

void DictationHistoryStore::sortNewestFirst(QList<DictationHistoryItem>& items)
{
    std::stable_sort(items.begin(), items.end(),
                     [](const DictationHistoryItem& a, const DictationHistoryItem& b) {
                         if (a.createdAt != b.createdAt) {
                             return a.createdAt > b.createdAt;
                         }
                         return idText(a.id) > idText(b.id);
                     });
}

QCoro::Task<std::optional<DictationHistoryItem>>
DictationHistoryStore::add(QString rawTranscript, std::optional<QString> cleanedTranscript, QString backend,
                           std::optional<QString> modeName, std::optional<QString> targetAppName,
                           std::optional<QString> detectedLanguage, std::optional<QString> requestedLanguage,
                           std::optional<double> audioDurationSeconds, double elapsedTranscriptionSeconds,
                           DictationInsertionStatus insertionStatus) const
{
    DictationHistoryItem item{
        .id = {},
        .rawTranscript = std::move(rawTranscript),
        .cleanedTranscript = nilIfBlank(std::move(cleanedTranscript)),
        .backend = std::move(backend),
        .modeName = nilIfBlank(std::move(modeName)),
        .targetAppName = nilIfBlank(std::move(targetAppName)),
        .detectedLanguage = nilIfBlank(std::move(detectedLanguage)),
        .requestedLanguage = nilIfBlank(std::move(requestedLanguage)),
        .audioDurationSeconds = audioDurationSeconds,
        .elapsedTranscriptionSeconds = elapsedTranscriptionSeconds,
        .insertionStatus = insertionStatus,
        .createdAt = {},
    };
    return addImpl(m_config, std::move(item));
}

QCoro::Task<std::optional<DictationHistoryItem>> DictationHistoryStore::addImpl(Config config,
                                                                                DictationHistoryItem item)
{
    if (item.rawTranscript.trimmed().isEmpty()) {
        co_return std::nullopt;
    }
    const AsyncMutex::Lock turn = co_await config.fileLock->lock();
    item.createdAt = config.clock();
    item.id = QUuid::createUuid();
    QCoro::Task<Loaded> writing = runOffThread([path = config.filePath, cap = config.maxRecentCount, item] {
        Loaded loaded = loadItems(path);
        loaded.items.append(item);
        loaded.unconfirmed = saveItems(path, std::move(loaded.items), cap);
        return loaded;
    });
    const Loaded written = co_await std::move(writing);
    report(config, written.movedAside, written.unconfirmed);
    co_return item;
}

QCoro::Task<QList<DictationHistoryItem>> DictationHistoryStore::listRecent() const
{
    return listRecentImpl(m_config);
}

QCoro::Task<QList<DictationHistoryItem>> DictationHistoryStore::listRecentImpl(Config config)
{
    const AsyncMutex::Lock turn = co_await config.fileLock->lock();
    QCoro::Task<Loaded> reading = runOffThread([path = config.filePath, cap = config.maxRecentCount] {
        Loaded loaded = loadItems(path);
        sortNewestFirst(loaded.items);
        if (loaded.items.size() > cap) {
            loaded.items.resize(cap);
        }
        return loaded;
    });
    const Loaded loaded = co_await std::move(reading);
    report(config, loaded.movedAside, loaded.unconfirmed);
    co_return loaded.items;
}

QCoro::Task<bool> DictationHistoryStore::delete_(QUuid id) const
{
    return deleteImpl(m_config, id);
}

QCoro::Task<bool> DictationHistoryStore::deleteImpl(Config config, QUuid id)
{
    const AsyncMutex::Lock turn = co_await config.fileLock->lock();
    struct Deleted {
        bool removed = false;
        Loaded loaded;
    };
    QCoro::Task<Deleted> deleting = runOffThread([path = config.filePath, cap = config.maxRecentCount, id] {
        Deleted deleted{false, loadItems(path)};
        deleted.removed = deleted.loaded.items.removeIf(
                              [&](const DictationHistoryItem& item) { return item.id == id; }) > 0;
        if (deleted.removed) {
            deleted.loaded.unconfirmed = saveItems(path, std::move(deleted.loaded.items), cap);
        }
        return deleted;
    });
    const Deleted deleted = co_await std::move(deleting);
    report(config, deleted.loaded.movedAside, deleted.loaded.unconfirmed);
    co_return deleted.removed;
}

QCoro::Task<void> DictationHistoryStore::clear() const
{
    return clearImpl(m_config);
}

QCoro::Task<void> DictationHistoryStore::clearImpl(Config config)
{
    const AsyncMutex::Lock turn = co_await config.fileLock->lock();
    QCoro::Task<Loaded> clearing = runOffThread([path = config.filePath, cap = config.maxRecentCount] {
        // Read first: contents that are not a history are kept aside, not overwritten.
        Loaded loaded = loadItems(path);
        loaded.unconfirmed = saveItems(path, {}, cap);
        return loaded;
    });
    const Loaded cleared = co_await std::move(clearing);
    report(config, cleared.movedAside, cleared.unconfirmed);
}
