#include "AsyncTest.h"
#include "DictationHistory/DictationHistoryStore.h"
#include "FlushRefusingFolder.h"
#include "Foundation/FileError.h"
#include "FullFilesystem.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTest>

#include <cerrno>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <memory>
#include <vector>

namespace {
using Items = QList<DictationHistoryItem>;

const QDateTime baseTime = QDateTime(QDate(2026, 12, 14), QTime(15, 20, 0), Qt::UTC);

// A clock the test moves by hand.
struct TestClock {
    std::shared_ptr<QDateTime> now = std::make_shared<QDateTime>(baseTime);
    DictationHistoryStore::Clock function() const
    {
        return [now = now] { return *now; };
    }
    void advance(int seconds) const { *now = now->addSecs(seconds); }
};

// Root may read and write regardless of file modes; without that override the permission tests mean the same
// for every user. Threads started later inherit the change, so it runs before the thread pool has any.
void dropFileAccessOverride()
{
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
    QCOMPARE(syscall(SYS_capget, &header, data), 0L);
    const quint32 overrides = (1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH);
    data[0].effective &= ~overrides;
    data[0].permitted &= ~overrides;
    QCOMPARE(syscall(SYS_capset, &header, data), 0L);
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return {};
    }
    return file.readAll();
}

void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

std::optional<DictationHistoryItem> addText(const DictationHistoryStore& store, const QString& text,
                                            std::optional<QString> mode = std::nullopt)
{
    Outcome outcome = awaitOutcome(store.add(text, std::nullopt, QStringLiteral("groq-whisper"), mode,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, 0.5,
                                             DictationInsertionStatus::inserted));
    if (!outcome.succeeded()) {
        qWarning("add failed: %s", qPrintable(outcome.errorText()));
        return std::nullopt;
    }
    return *outcome.value;
}

Items list(const DictationHistoryStore& store)
{
    Outcome outcome = awaitOutcome(store.listRecent());
    if (!outcome.succeeded()) {
        qWarning("listRecent failed: %s", qPrintable(outcome.errorText()));
        return {};
    }
    return *outcome.value;
}

QStringList texts(const Items& items)
{
    QStringList result;
    for (const DictationHistoryItem& item : items) {
        result.append(item.rawTranscript);
    }
    return result;
}

QJsonObject record(const QString& id, const QString& createdAt, const QString& text)
{
    return QJsonObject{{QStringLiteral("id"), id},
                       {QStringLiteral("rawTranscript"), text},
                       {QStringLiteral("backend"), QStringLiteral("groq-whisper")},
                       {QStringLiteral("elapsedTranscriptionSeconds"), 1.0},
                       {QStringLiteral("insertionStatus"), QStringLiteral("inserted")},
                       {QStringLiteral("createdAt"), createdAt}};
}

QByteArray fileOf(const QList<QJsonObject>& records)
{
    QJsonArray array;
    for (const QJsonObject& object : records) {
        array.append(object);
    }
    return QJsonDocument(array).toJson();
}

QStringList folderEntries(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files, QDir::Name);
}
} // namespace

class DictationHistoryStoreTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { dropFileAccessOverride(); }
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_path = DictationHistoryStore::defaultFilePath();
    }
    void cleanup() { m_home.reset(); }

    void defaultFileIsInTheDataFolder()
    {
        QCOMPARE(m_path, m_home->path() + QStringLiteral("/.local/share/lumo/dictation-history.json"));
    }

    void everyFieldSurvivesTheFile()
    {
        TestClock clock;
        DictationHistoryStore store(m_path, 10, clock.function());
        Outcome added = awaitOutcome(store.add(
            QStringLiteral("  hello world  "), QStringLiteral("Hello, world."),
            QStringLiteral("openai-realtime"), QStringLiteral("Clean text"), QStringLiteral("Editor"),
            QStringLiteral("en"), QStringLiteral("da"), 2.25, 1.5, DictationInsertionStatus::failed));
        QVERIFY2(added.succeeded(), qPrintable(added.errorText()));
        const DictationHistoryItem item = **added.value;
        QCOMPARE(item.rawTranscript, QStringLiteral("  hello world  "));
        QCOMPARE(item.createdAt, baseTime);
        QVERIFY(!item.id.isNull());

        QCOMPARE(list(store), Items{item});
        QCOMPARE(list(DictationHistoryStore(m_path, 10)), Items{item});

        const QJsonObject stored = QJsonDocument::fromJson(readFile(m_path)).array().at(0).toObject();
        QCOMPARE(stored.value(QStringLiteral("id")).toString(),
                 item.id.toString(QUuid::WithoutBraces).toUpper());
        QCOMPARE(stored.value(QStringLiteral("createdAt")).toString(),
                 QStringLiteral("2026-12-14T15:20:00Z"));
        QCOMPARE(stored.value(QStringLiteral("insertionStatus")).toString(), QStringLiteral("failed"));
        QCOMPARE(stored.size(), 12);
    }

    void absentFieldsAreLeftOutAndBlankOnesAreAbsent()
    {
        TestClock clock;
        DictationHistoryStore store(m_path, 10, clock.function());
        Outcome added =
            awaitOutcome(store.add(QStringLiteral(" text "), QStringLiteral(" \n"), QString(),
                                   QStringLiteral("   "), QStringLiteral("\t"), std::nullopt, QString(),
                                   std::nullopt, 0, DictationInsertionStatus::notInserted));
        QVERIFY2(added.succeeded(), qPrintable(added.errorText()));
        const DictationHistoryItem item = **added.value;
        QCOMPARE(item.modeName, std::nullopt);
        QCOMPARE(item.cleanedTranscript, std::nullopt);
        QCOMPARE(item.backend, QString());

        const QByteArray data = readFile(m_path);
        const QJsonObject stored = QJsonDocument::fromJson(data).array().at(0).toObject();
        QCOMPARE(stored.keys(), (QStringList{"backend", "createdAt", "elapsedTranscriptionSeconds", "id",
                                             "insertionStatus", "rawTranscript"}));
        QCOMPARE(stored.value(QStringLiteral("rawTranscript")).toString(), QStringLiteral(" text "));
        QVERIFY(!data.contains("null"));
        QVERIFY2(data.contains("\n        \"backend\": \"\",\n"), data.constData()); // pretty, sorted
        QCOMPARE(list(store), Items{item});
    }

    void readsNullsUnknownMembersAndOffsets()
    {
        QJsonObject object = record(QStringLiteral("5d9f3a2e-1b7c-4e8a-9f00-0123456789ab"),
                                    QStringLiteral("2026-12-14T16:20:00+01:00"), QStringLiteral("hi"));
        object.insert(QStringLiteral("modeName"), QJsonValue::Null);
        object.insert(QStringLiteral("futureField"), 42);
        writeFile(m_path, fileOf({object}));
        const Items items = list(DictationHistoryStore(m_path, 10));
        QCOMPARE(items.size(), 1);
        QCOMPARE(items[0].modeName, std::nullopt);
        QCOMPARE(items[0].createdAt, baseTime);
        QCOMPARE(idText(items[0].id), QStringLiteral("5D9F3A2E-1B7C-4E8A-9F00-0123456789AB"));
    }

    void blankTranscriptAddsNothing_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("empty") << QString();
        QTest::newRow("spaces and line breaks") << QStringLiteral("  \n \r\n ");
        QTest::newRow("no-break space") << QStringLiteral("\u00a0");
    }
    void blankTranscriptAddsNothing()
    {
        QFETCH(QString, text);
        DictationHistoryStore store(m_path, 10);
        Outcome added = awaitOutcome(store.add(text, QStringLiteral("cleaned"), QStringLiteral("b"),
                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, 1, DictationInsertionStatus::inserted));
        QVERIFY(added.succeeded());
        QCOMPARE(*added.value, std::nullopt);
        QVERIFY(!QFileInfo::exists(QFileInfo(m_path).path()));
    }

    void capKeepsTheNewest_data()
    {
        QTest::addColumn<int>("cap");
        QTest::addColumn<int>("adds");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("cap 0 keeps one") << 0 << 3 << QStringList{"r2"};
        QTest::newRow("negative cap keeps one") << -5 << 2 << QStringList{"r1"};
        QTest::newRow("full history drops the oldest") << 3 << 4 << QStringList{"r3", "r2", "r1"};
        QTest::newRow("below the cap") << 5 << 2 << QStringList{"r1", "r0"};
    }
    void capKeepsTheNewest()
    {
        QFETCH(int, cap);
        QFETCH(int, adds);
        QFETCH(QStringList, expected);
        TestClock clock;
        DictationHistoryStore store(m_path, cap, clock.function());
        for (int index = 0; index < adds; ++index) {
            QVERIFY(addText(store, QStringLiteral("r%1").arg(index)));
            clock.advance(1);
        }
        QCOMPARE(texts(list(store)), expected);
        QCOMPARE(QJsonDocument::fromJson(readFile(m_path)).array().size(), expected.size());
    }

    void equalDatesOrderByIdTextDescending()
    {
        const QString low = QStringLiteral("10000000-0000-0000-0000-000000000000");
        const QString high = QStringLiteral("F0000000-0000-0000-0000-000000000000");
        const QString mid = QStringLiteral("a0000000-0000-0000-0000-000000000000");
        const QString date = QStringLiteral("2026-12-14T15:20:00Z");
        writeFile(m_path,
                  fileOf({record(low, date, "low"), record(high, date, "high"), record(mid, date, "mid")}));
        QCOMPARE(texts(list(DictationHistoryStore(m_path, 10))), (QStringList{"high", "mid", "low"}));

        // A full history drops the smallest id among the oldest records.
        TestClock clock;
        clock.advance(60);
        DictationHistoryStore store(m_path, 3, clock.function());
        QVERIFY(addText(store, QStringLiteral("new")));
        QCOMPARE(texts(list(store)), (QStringList{"new", "high", "mid"}));
    }

    void sameSecondRecordsListByIdOnceReadBack()
    {
        TestClock clock;
        DictationHistoryStore store(m_path, 10, clock.function());
        QStringList ids;
        for (int index = 0; index < 5; ++index) {
            ids.append(idText(addText(store, QStringLiteral("same second"))->id));
        }
        std::sort(ids.begin(), ids.end(), std::greater<>());
        QStringList listed;
        for (const DictationHistoryItem& item : list(store)) {
            listed.append(idText(item.id));
        }
        QCOMPARE(listed, ids);
    }

    void listingHonoursALowerCapWithoutRewriting()
    {
        TestClock clock;
        DictationHistoryStore wide(m_path, 10, clock.function());
        for (int index = 0; index < 4; ++index) {
            QVERIFY(addText(wide, QStringLiteral("r%1").arg(index)));
            clock.advance(1);
        }
        const QByteArray before = readFile(m_path);
        DictationHistoryStore narrow(m_path, 2, clock.function());
        QCOMPARE(texts(list(narrow)), (QStringList{"r3", "r2"}));
        QCOMPARE(readFile(m_path), before);
        QVERIFY(addText(narrow, QStringLiteral("r4")));
        QCOMPARE(texts(list(wide)), (QStringList{"r4", "r3"}));
    }

    void deleteRemovesOnlyAKnownId()
    {
        TestClock clock;
        DictationHistoryStore store(m_path, 10, clock.function());
        const DictationHistoryItem first = *addText(store, QStringLiteral("first"));
        clock.advance(1);
        QVERIFY(addText(store, QStringLiteral("second")));
        const QByteArray before = readFile(m_path);

        Outcome missing = awaitOutcome(store.delete_(QUuid::createUuid()));
        QCOMPARE(missing.value, std::optional(false));
        QCOMPARE(readFile(m_path), before);

        Outcome removed = awaitOutcome(store.delete_(first.id));
        QCOMPARE(removed.value, std::optional(true));
        QCOMPARE(texts(list(store)), QStringList{"second"});
    }

    void clearCreatesPrivateFolderAndEmptyArray()
    {
        DictationHistoryStore store(m_path, 10);
        const QString dataFolder = QFileInfo(QFileInfo(m_path).path()).path();
        QVERIFY(!QFileInfo::exists(dataFolder));
        Outcome cleared = awaitOutcome(store.clear());
        QVERIFY2(cleared.succeeded(), qPrintable(cleared.errorText()));
        QCOMPARE(QJsonDocument::fromJson(readFile(m_path)), QJsonDocument(QJsonArray()));
        const auto owner = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadUser |
                           QFile::WriteUser | QFile::ExeUser;
        QCOMPARE(QFileInfo(QFileInfo(m_path).path()).permissions(), owner);
        QCOMPARE(QFileInfo(dataFolder).permissions(), owner);
        QCOMPARE(QFileInfo(m_path).permissions(),
                 QFile::ReadOwner | QFile::WriteOwner | QFile::ReadUser | QFile::WriteUser);
    }

    void rewriteMakesAnOpenFilePrivate()
    {
        writeFile(m_path, "[]");
        QVERIFY(QFile::setPermissions(m_path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                  QFile::ReadOther));
        DictationHistoryStore store(m_path, 10);
        QVERIFY(addText(store, QStringLiteral("secret")));
        QCOMPARE(QFileInfo(m_path).permissions() & (QFile::ReadGroup | QFile::ReadOther),
                 QFile::Permissions());
    }

    void undecodableFileIsKeptAside_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("not JSON") << QByteArray("{\"oops\": ");
        QTest::newRow("object instead of array") << QByteArray("{}");
        QTest::newRow("truncated") << fileOf({record(QStringLiteral("5D9F3A2E-1B7C-4E8A-9F00-0123456789AB"),
                                                     QStringLiteral("2026-12-14T15:20:00Z"), "cut")})
                                          .chopped(9);
    }
    void undecodableFileIsKeptAside()
    {
        QFETCH(QByteArray, contents);
        writeFile(m_path, contents);
        TestClock clock;
        DictationHistoryStore store(m_path, 10, clock.function());
        auto movedAside = std::make_shared<QList<DictationHistoryMovedAside>>();
        store.setMovedAsideHandler(
            [movedAside](const DictationHistoryMovedAside& notice) { movedAside->append(notice); });

        // The dictation that meets the bad file is kept; where the old contents went is reported beside it.
        const std::optional<DictationHistoryItem> added = addText(store, QStringLiteral("fresh start"));
        QVERIFY(added);
        QCOMPARE(movedAside->size(), 1);
        const DictationHistoryMovedAside first = movedAside->constFirst();
        QCOMPARE(QFileInfo(first.keptAs).path(), QFileInfo(m_path).path());
        QVERIFY2(QFileInfo(first.keptAs).fileName().startsWith("dictation-history-damaged-"),
                 qPrintable(first.keptAs));
        QCOMPARE(readFile(first.keptAs), contents);
        QVERIFY(!first.reason.isEmpty());
        QCOMPARE(first.droppedRecords, 0);
        QVERIFY(first.description().contains(first.keptAs));
        QCOMPARE(list(DictationHistoryStore(m_path, 10)), Items{*added});

        // Every operation goes on the same way, each bad file under a name of its own even within one second.
        writeFile(m_path, contents);
        QCOMPARE(list(store), Items());
        writeFile(m_path, contents);
        QCOMPARE(awaitOutcome(store.delete_(added->id)).value, std::optional(false));
        writeFile(m_path, contents);
        QVERIFY(awaitOutcome(store.clear()).succeeded());
        QCOMPARE(movedAside->size(), 4);
        QSet<QString> keptAs;
        for (const DictationHistoryMovedAside& notice : std::as_const(*movedAside)) {
            QCOMPARE(readFile(notice.keptAs), contents);
            keptAs.insert(notice.keptAs);
        }
        QCOMPARE(keptAs.size(), 4);
        QCOMPARE(folderEntries(QFileInfo(m_path).path()).size(), 5);
        QCOMPARE(QJsonDocument::fromJson(readFile(m_path)), QJsonDocument(QJsonArray()));
    }

    // A history kept elsewhere and linked in (a dotfiles folder) stays linked: changes are written to the
    // file the link names, and a file there that is no history moves aside beside it.
    void aLinkedHistoryStaysLinked_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<bool>("movedAside");
        QTest::newRow("history") << fileOf({record(QStringLiteral("5D9F3A2E-1B7C-4E8A-9F00-0123456789AB"),
                                                   QStringLiteral("2026-12-14T15:10:00Z"), "kept")})
                                 << QStringList{"new", "kept"} << false;
        QTest::newRow("no history") << QByteArray("{\"oops\": ") << QStringList{"new"} << true;
    }

    void aLinkedHistoryStaysLinked()
    {
        QFETCH(QByteArray, contents);
        QFETCH(QStringList, listed);
        QFETCH(bool, movedAside);
        const QString target = m_home->path() + QStringLiteral("/dotfiles/history.json");
        writeFile(target, contents);
        QVERIFY(QDir().mkpath(QFileInfo(m_path).path()));
        QVERIFY(QFile::link(target, m_path));
        TestClock clock;
        DictationHistoryStore store(m_path, 10, clock.function());
        auto keptAs = std::make_shared<QStringList>();
        store.setMovedAsideHandler(
            [keptAs](const DictationHistoryMovedAside& notice) { keptAs->append(notice.keptAs); });

        QVERIFY(addText(store, QStringLiteral("new")));

        QVERIFY(QFileInfo(m_path).isSymLink());
        QCOMPARE(QFileInfo(m_path).symLinkTarget(), target);
        QCOMPARE(texts(list(DictationHistoryStore(target, 10))), listed);
        QCOMPARE(keptAs->size(), movedAside ? 1 : 0);
        for (const QString& copy : std::as_const(*keptAs)) {
            QCOMPARE(QFileInfo(copy).path(), QFileInfo(target).path());
            QCOMPARE(readFile(copy), contents);
        }
    }

    // One record that cannot be read is left out on its own: the others stay, the file as it was is kept
    // beside it, and the damage is met and reported once.
    void unreadableRecordIsLeftOutAlone_data()
    {
        const QString id = QStringLiteral("5D9F3A2E-1B7C-4E8A-9F00-0123456789AB");
        const QString date = QStringLiteral("2026-12-14T15:20:00Z");
        QJsonObject noBackend = record(id, date, "x");
        noBackend.remove(QStringLiteral("backend"));
        QJsonObject unknownStatus = record(id, date, "x");
        unknownStatus.insert(QStringLiteral("insertionStatus"), QStringLiteral("pasted"));
        QJsonObject numberText = record(id, date, "x");
        numberText.insert(QStringLiteral("rawTranscript"), 7);

        QTest::addColumn<QJsonValue>("bad");
        QTest::newRow("record without backend") << QJsonValue(noBackend);
        QTest::newRow("fractional seconds") << QJsonValue(record(id, "2026-12-14T15:20:00.5Z", "x"));
        QTest::newRow("date without zone") << QJsonValue(record(id, "2026-12-14T15:20:00", "x"));
        QTest::newRow("unknown status") << QJsonValue(unknownStatus);
        QTest::newRow("id not a UUID") << QJsonValue(record("not-a-uuid", date, "x"));
        QTest::newRow("number as text") << QJsonValue(numberText);
        QTest::newRow("not a record") << QJsonValue(7);
    }

    void unreadableRecordIsLeftOutAlone()
    {
        QFETCH(QJsonValue, bad);
        const QString id = QStringLiteral("5D9F3A2E-1B7C-4E8A-9F00-0123456789A%1");
        const QByteArray contents =
            QJsonDocument(QJsonArray{record(id.arg(2), "2026-12-14T15:22:00Z", "newer"), bad,
                                     record(id.arg(1), "2026-12-14T15:21:00Z", "older")})
                .toJson();
        writeFile(m_path, contents);
        TestClock clock;
        DictationHistoryStore store(m_path, 10, clock.function());
        auto movedAside = std::make_shared<QList<DictationHistoryMovedAside>>();
        store.setMovedAsideHandler(
            [movedAside](const DictationHistoryMovedAside& notice) { movedAside->append(notice); });

        QCOMPARE(texts(list(store)), (QStringList{"newer", "older"}));
        QCOMPARE(movedAside->size(), 1);
        const DictationHistoryMovedAside notice = movedAside->constFirst();
        QCOMPARE(notice.droppedRecords, 1);
        QVERIFY2(QFileInfo(notice.keptAs).fileName().startsWith("dictation-history-damaged-"),
                 qPrintable(notice.keptAs));
        QCOMPARE(QFileInfo(notice.keptAs).path(), QFileInfo(m_path).path());
        QCOMPARE(readFile(notice.keptAs), contents);
        QCOMPARE(QFile::permissions(notice.keptAs) & 0x0077, QFile::Permissions());
        QVERIFY(notice.description().contains(notice.keptAs));

        QCOMPARE(texts(list(store)), (QStringList{"newer", "older"}));
        clock.advance(180);
        QVERIFY(addText(store, QStringLiteral("newest")));
        QCOMPARE(texts(list(DictationHistoryStore(m_path, 10))), (QStringList{"newest", "newer", "older"}));
        QCOMPARE(movedAside->size(), 1);
    }

    // An offset can carry a date past year 9999 or before year 1 once it is in UTC, where the file cannot
    // write it. Such a record is kept, at the nearest date the file can hold: none is lost, nothing is moved
    // aside, and every record survives the next write and reads back as it was listed.
    void datesRoundTripThroughAWrite()
    {
        const QString id = QStringLiteral("5D9F3A2E-1B7C-4E8A-9F00-0123456789A%1");
        writeFile(m_path, fileOf({record(id.arg(0), "2026-12-14T16:20:00+01:00", "offset"),
                                  record(id.arg(1), "9999-12-31T23:30:00-01:00", "past 9999"),
                                  record(id.arg(2), "0001-01-01T00:30:00+01:00", "before year 1"),
                                  record(id.arg(3), "9999-12-31T22:59:59-01:00", "last second"),
                                  record(id.arg(4), "0001-01-01T01:00:00+01:00", "first second")}));
        TestClock clock;
        DictationHistoryStore store(m_path, 10, clock.function());
        auto movedAside = std::make_shared<int>(0);
        store.setMovedAsideHandler([movedAside](const DictationHistoryMovedAside&) { ++*movedAside; });
        // Equal dates list by descending id text.
        const QStringList listed{"last second", "past 9999", "offset", "first second", "before year 1"};
        QCOMPARE(texts(list(store)), listed);

        clock.advance(60);
        QVERIFY(addText(store, QStringLiteral("new")));
        QCOMPARE(texts(list(store)),
                 (QStringList{"last second", "past 9999", "new", "offset", "first second", "before year 1"}));
        QCOMPARE(*movedAside, 0);
        QStringList written;
        for (const QJsonValue& value : QJsonDocument::fromJson(readFile(m_path)).array()) {
            written.append(value.toObject().value(QStringLiteral("createdAt")).toString());
        }
        QCOMPARE(written,
                 (QStringList{"9999-12-31T23:59:59Z", "9999-12-31T23:59:59Z", "2026-12-14T15:21:00Z",
                              "2026-12-14T15:20:00Z", "0001-01-01T00:00:00Z", "0001-01-01T00:00:00Z"}));
    }

    void emptyFileIsAnEmptyHistory()
    {
        writeFile(m_path, QByteArray());
        DictationHistoryStore store(m_path, 10);
        QCOMPARE(list(store), Items());
        QCOMPARE(folderEntries(QFileInfo(m_path).path()), QStringList{"dictation-history.json"});
    }

    void readOnlyFolderFailsAndKeepsTheFile()
    {
        DictationHistoryStore store(m_path, 10);
        QVERIFY(addText(store, QStringLiteral("kept")));
        const QByteArray before = readFile(m_path);
        const QString folder = QFileInfo(m_path).path();
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner));
        QVERIFY2(!QFileInfo(folder).isWritable(), "the test process can still write into a read-only folder");

        Outcome added = awaitOutcome(store.add(QStringLiteral("lost"), std::nullopt, QStringLiteral("b"),
                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, 1, DictationInsertionStatus::inserted));
        const std::optional<FileError> error = added.errorAs<FileError>();
        QVERIFY2(error, qPrintable(added.errorText()));
        QCOMPARE(error->operation(), FileError::Operation::write);
        QCOMPARE(error->path(), m_path);
        Outcome cleared = awaitOutcome(store.clear());
        QVERIFY(cleared.errorAs<FileError>());
        QVERIFY(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
        QCOMPARE(readFile(m_path), before);
        QCOMPARE(folderEntries(folder), QStringList{"dictation-history.json"});
    }

    // A disk without room fails every change, and the history stays as it was to its last byte: a new file
    // replaces it only once all of it was written.
    void aFullDiskKeepsTheHistoryAsItWas()
    {
        FullFilesystem disk;
        QVERIFY2(disk.isMounted(), qPrintable(disk.problem()));
        const QString path = disk.path() + QStringLiteral("/lumo/dictation-history.json");
        DictationHistoryStore store(path, 100);
        std::optional<DictationHistoryItem> first;
        for (int index = 0; index < 20; ++index) {
            const auto added = addText(store, QStringLiteral("dictation %1").arg(index));
            QVERIFY(added);
            first = first.value_or(*added);
        }
        const QByteArray before = readFile(path);
        QVERIFY2(disk.fill(), qPrintable(disk.problem()));

        Outcome added = awaitOutcome(store.add(QStringLiteral("no room"), std::nullopt, QStringLiteral("b"),
                                               std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                               std::nullopt, 1, DictationInsertionStatus::inserted));
        const std::optional<FileError> error = added.errorAs<FileError>();
        QVERIFY2(error, qPrintable(added.errorText()));
        QCOMPARE(error->operation(), FileError::Operation::write);
        QCOMPARE(error->path(), path);
        QCOMPARE(error->reason(), qt_error_string(ENOSPC));
        QVERIFY(awaitOutcome(store.delete_(first->id)).errorAs<FileError>());
        QVERIFY(awaitOutcome(store.clear()).errorAs<FileError>());

        QCOMPARE(readFile(path), before);
        QCOMPARE(list(store).size(), 20);
        QCOMPARE(QDir(QFileInfo(path).path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"dictation-history.json"});
    }

    // A folder that cannot be flushed to the disk once the new file is in place (a file system answering EIO)
    // fails no change: each is in the file and done, and the store's owner hears only that it may not be on
    // the disk yet.
    void aFolderThatCannotBeFlushedFailsNoChange()
    {
        FlushRefusingFolder folder;
        QVERIFY2(folder.isMounted(), qPrintable(folder.problem()));
        const QString path = folder.path() + QStringLiteral("/lumo/dictation-history.json");
        const TestClock clock;
        DictationHistoryStore store(path, 100, clock.function());
        QStringList heard;
        store.setUnconfirmedHandler([&heard](const AtomicFile::DurabilityUnconfirmed& unconfirmed) {
            heard.append(unconfirmed.description());
        });

        const std::optional<DictationHistoryItem> first = addText(store, QStringLiteral("first"));
        clock.advance(1);
        const std::optional<DictationHistoryItem> second = addText(store, QStringLiteral("second"));
        QVERIFY(first && second);
        QCOMPARE(texts(list(store)), (QStringList{QStringLiteral("second"), QStringLiteral("first")}));
        const Outcome deleted = awaitOutcome(store.delete_(first->id));
        QVERIFY2(deleted.succeeded(), qPrintable(deleted.errorText()));
        QCOMPARE(*deleted.value, true);
        QCOMPARE(texts(list(store)), QStringList{QStringLiteral("second")});
        QVERIFY(awaitOutcome(store.clear()).succeeded());
        QCOMPARE(QJsonDocument::fromJson(readFile(path)), QJsonDocument(QJsonArray()));

        const QString unconfirmed =
            QStringLiteral("the folder \"%1/lumo\" could not be flushed to the disk: %2")
                .arg(folder.path(), qt_error_string(EIO));
        QCOMPARE(heard, QStringList(4, unconfirmed));
        QCOMPARE(folderEntries(folder.path() + QStringLiteral("/lumo")),
                 QStringList{QStringLiteral("dictation-history.json")});
    }

    void unreadableFileFails()
    {
        writeFile(m_path, "[]");
        QVERIFY(QFile::setPermissions(m_path, QFile::WriteOwner));
        DictationHistoryStore store(m_path, 10);
        Outcome listed = awaitOutcome(store.listRecent());
        const std::optional<FileError> error = listed.errorAs<FileError>();
        QVERIFY2(error, qPrintable(listed.errorText()));
        QCOMPARE(error->operation(), FileError::Operation::read);
        QVERIFY(QFileInfo::exists(m_path));
    }

    void folderThatCannotBeCreatedFails()
    {
        writeFile(m_home->path() + QStringLiteral("/blocker"), "a file, not a folder");
        DictationHistoryStore store(m_home->path() + QStringLiteral("/blocker/lumo/dictation-history.json"),
                                    10);
        Outcome cleared = awaitOutcome(store.clear());
        const std::optional<FileError> error = cleared.errorAs<FileError>();
        QVERIFY2(error, qPrintable(cleared.errorText()));
        QCOMPARE(error->operation(), FileError::Operation::create);
    }

    void storesOnOneFileKeepEachOthersRecords()
    {
        constexpr int perStore = 20;
        auto first = std::make_unique<DictationHistoryStore>(m_path, 100);
        DictationHistoryStore second(QFileInfo(m_path).path() + QStringLiteral("/./dictation-history.json"),
                                     100);
        // Every add starts before any has finished, and the first store is gone before they are awaited.
        std::vector<QCoro::Task<std::optional<DictationHistoryItem>>> tasks;
        for (int index = 0; index < perStore; ++index) {
            for (DictationHistoryStore* store : {first.get(), &second}) {
                tasks.push_back(store->add(QStringLiteral("r%1").arg(index), std::nullopt,
                                           QStringLiteral("b"), std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt, std::nullopt, 1,
                                           DictationInsertionStatus::inserted));
            }
        }
        const QUuid deleted = (*awaitOutcome(std::move(tasks.front())).value)->id;
        QCoro::Task<bool> deleting = second.delete_(deleted);
        first.reset();
        for (std::size_t index = 1; index < tasks.size(); ++index) {
            Outcome outcome = awaitOutcome(std::move(tasks[index]));
            QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        }
        QCOMPARE(awaitOutcome(std::move(deleting)).value, std::optional(true));
        QCOMPARE(list(second).size(), 2 * perStore - 1);
    }

private:
    std::unique_ptr<TemporaryHome> m_home;
    QString m_path;
};

QTEST_GUILESS_MAIN(DictationHistoryStoreTest)
#include "tst_DictationHistoryStore.moc"
