#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoSettingsStore.h"

#include "Platform/UserDefaults.h"

#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

#include <memory>

class LumoSettingsStoreTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<TemporaryHome>(); }
    void cleanup() { m_home.reset(); }

    // The defaults stand in for a record that is missing or cannot be read; for one that cannot be read, the
    // history limit is the largest a user can choose, so that nothing the user kept is deleted for it.
    void loadFallsBackToDefaults_data()
    {
        QTest::addColumn<bool>("store");
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("nothing stored") << false << QVariant();
        QTest::newRow("an array") << true << QVariant(QByteArray("[1,2]"));
        QTest::newRow("not JSON") << true << QVariant(QByteArray("\x00\x01binary"));
        QTest::newRow("text instead of data") << true << QVariant(QStringLiteral("{\"showHUD\":false}"));
    }

    void loadFallsBackToDefaults()
    {
        QFETCH(bool, store);
        QFETCH(QVariant, stored);
        const LumoSettingsStore settingsStore;
        if (store && stored.typeId() == QMetaType::QByteArray) {
            settingsStore.defaults().setData(settingsStore.key(), stored.toByteArray());
        } else if (store) {
            settingsStore.defaults().setString(settingsStore.key(), stored.toString());
        }
        LumoAppSettings expected = LumoAppSettings::defaults();
        if (store) {
            expected.historyLimit = LumoSettingsDraft::maximumHistoryLimit;
        }
        QCOMPARE(settingsStore.load(), expected);
        const LumoSettingsStore::Reading reading = settingsStore.read();
        QCOMPARE(reading.unreadable.has_value(), store);
        QCOMPARE(reading.historyLimitStandsIn(), store);
        QVERIFY(!store || reading.unreadable->copy);
    }

    void loadRepairsWithoutWriting()
    {
        const LumoSettingsStore settingsStore;
        LumoAppSettings saved;
        saved.showHUD = false;
        saved.historyLimit = 40;
        QJsonObject document = QJsonDocument::fromJson(saved.encode()).object();
        document.insert(QStringLiteral("historyLimit"), QStringLiteral("forty"));
        const QByteArray stored = QJsonDocument(document).toJson();
        settingsStore.defaults().setData(settingsStore.key(), stored);

        // The limit that stands in for the unreadable one never cuts the history.
        LumoAppSettings expected = saved;
        expected.historyLimit = LumoSettingsDraft::maximumHistoryLimit;
        QCOMPARE(LumoSettingsStore().load(), expected);
        QCOMPARE(settingsStore.defaults().data(settingsStore.key()), stored);

        // The record as it was is kept aside, once.
        const LumoSettingsStore::Reading reading = settingsStore.read();
        QCOMPARE(reading.unreadableMembers, QStringList{QStringLiteral("historyLimit")});
        QVERIFY(!reading.unreadable);
        QVERIFY(reading.historyLimitStandsIn());
        QVERIFY(reading.membersKept && reading.membersKept->copy);
        QFile copied(*reading.membersKept->copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), stored);
        QCOMPARE(QFileInfo(copied).dir().entryList({QStringLiteral("*-damaged-*")}, QDir::Files).size(), 1);
    }

    void aReadableLimitIsTheStoredOne()
    {
        const LumoSettingsStore settingsStore;
        QCOMPARE(settingsStore.read().settings.historyLimit, LumoAppSettings::defaults().historyLimit);
        QVERIFY(!settingsStore.read().historyLimitStandsIn());
        LumoAppSettings saved;
        saved.historyLimit = 40;
        settingsStore.defaults().setData(settingsStore.key(), saved.encode());
        QCOMPARE(settingsStore.read().settings.historyLimit, 40);
        QVERIFY(settingsStore.read().unreadableMembers.isEmpty());
        QVERIFY(!settingsStore.read().membersKept);
    }

    // A record that cannot be read at all is kept in a file of its own before anyone can save over it: once,
    // however often it is read, and never by writing the record itself.
    void unreadableRecordIsKeptAsideOnce()
    {
        const LumoSettingsStore settingsStore;
        const QByteArray record = "{\"historyLimit\":150,\"vocabulary\":[\"Zizive\"";
        settingsStore.defaults().setData(settingsStore.key(), record);

        const LumoSettingsStore::Reading first = settingsStore.read();
        LumoAppSettings expected = LumoAppSettings::defaults();
        expected.historyLimit = LumoSettingsDraft::maximumHistoryLimit;
        QCOMPARE(first.settings, expected);
        QVERIFY(first.unreadable);
        QVERIFY(first.unreadable->copy);
        const QString copy = *first.unreadable->copy;
        QCOMPARE(QFileInfo(copy).path(), QFileInfo(settingsStore.defaults().filePath()).path());
        QVERIFY2(QFileInfo(copy).fileName().startsWith(QStringLiteral("dk.tesk.lumo.settings.v1-damaged-")),
                 qPrintable(copy));
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), record);
        QCOMPARE(copied.permissions() & 0x0077, QFile::Permissions());
        QCOMPARE(
            first.unreadable->logLine(),
            QStringLiteral("Settings could not be read; defaults in use (a copy is kept at %1)").arg(copy));

        QCOMPARE(LumoSettingsStore().read().unreadable->copy, copy);
        QCOMPARE(QFileInfo(copy).dir().entryList({QStringLiteral("*-damaged-*")}, QDir::Files).size(), 1);
        QCOMPARE(settingsStore.defaults().data(settingsStore.key()), record);
    }

    // A settings file behind a link that leads nowhere (into a dotfiles folder not mounted yet, or round in a
    // loop) is out of reach, not missing: the record stands in with the largest history limit, as for one
    // that cannot be read, the reading says why, and the link is left as it was, with nothing copied. A link
    // that leads to the settings reads them, and no file at all reads as the defaults.
    void aLinkThatLeadsNowhereStandsInForTheRecord_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<QString>("savedAt");
        QTest::addColumn<QString>("said");
        const QString file = QStringLiteral(".config/dk.tesk/lumo.conf");
        const QString second = QStringLiteral(".config/dk.tesk/second.conf");
        const QString folder = QStringLiteral(".config/dk.tesk");
        const QString dotfile = QStringLiteral("dotfiles/lumo.conf");
        const QString dotfolder = QStringLiteral("dotfiles/dk.tesk");
        const QString nowhere = QStringLiteral("leads nowhere");
        QTest::newRow("file link into a folder not mounted yet")
            << QStringList{file, dotfile} << QString() << nowhere;
        QTest::newRow("file link to a link that leads nowhere")
            << QStringList{file, second, second, dotfile} << QString() << nowhere;
        QTest::newRow("links in a loop")
            << QStringList{file, second, second, file} << QString() << QStringLiteral("goes round in a loop");
        QTest::newRow("folder link into a folder not mounted yet")
            << QStringList{folder, dotfolder} << QString() << nowhere;
        QTest::newRow("file link to the settings") << QStringList{file, dotfile} << dotfile << QString();
        QTest::newRow("folder link to the settings")
            << QStringList{folder, dotfolder} << dotfolder << QString();
        QTest::newRow("no settings file") << QStringList() << QString() << QString();
    }

    void aLinkThatLeadsNowhereStandsInForTheRecord()
    {
        QFETCH(QStringList, links);
        QFETCH(QString, savedAt);
        QFETCH(QString, said);
        QDir home(m_home->path());
        LumoAppSettings saved = LumoAppSettings::defaults();
        saved.historyLimit = 40;
        if (!savedAt.isEmpty()) {
            LumoSettingsStore().save(saved);
            const QString original = savedAt.endsWith(QLatin1String(".conf"))
                                         ? QStringLiteral(".config/dk.tesk/lumo.conf")
                                         : QStringLiteral(".config/dk.tesk");
            QVERIFY(home.mkpath(QFileInfo(savedAt).path()));
            QVERIFY(home.rename(original, savedAt));
        }
        for (qsizetype at = 0; at + 1 < links.size(); at += 2) {
            QVERIFY(home.mkpath(QFileInfo(links.at(at)).path()));
            QVERIFY(QFile::link(home.filePath(links.at(at + 1)), home.filePath(links.at(at))));
        }

        const LumoSettingsStore::Reading reading = LumoSettingsStore().read();

        QCOMPARE(reading.unreadable.has_value(), !said.isEmpty());
        if (said.isEmpty()) {
            QCOMPARE(reading.settings.historyLimit,
                     savedAt.isEmpty() ? LumoAppSettings::defaults().historyLimit : saved.historyLimit);
        } else {
            QCOMPARE(reading.settings, LumoSettingsStore::standIn());
            QCOMPARE(reading.unreadable->reason, QStringLiteral("the settings file is out of reach"));
            QCOMPARE(reading.unreadable->copy, std::nullopt);
            QCOMPARE(reading.unreadable->copyFailure,
                     QStringLiteral("the link \"%1\" to \"%2\" %3")
                         .arg(home.filePath(links.at(0)), home.filePath(links.at(1)), said));
        }
        for (qsizetype at = 0; at + 1 < links.size(); at += 2) {
            QCOMPARE(QFileInfo(home.filePath(links.at(at))).symLinkTarget(), home.filePath(links.at(at + 1)));
        }
        for (const QString& place : {QStringLiteral(".config/dk.tesk"), QStringLiteral("dotfiles")}) {
            QCOMPARE(QDir(home.filePath(place)).entryList({QStringLiteral("*-damaged-*")}, QDir::Files),
                     QStringList());
        }
    }

    void writersAreSeenByEveryStore()
    {
        const LumoSettingsStore window;
        const LumoSettingsStore app;
        QSignalSpy changed(&window.defaults(), &UserDefaults::changed);
        LumoAppSettings edited = app.load();
        edited.language = LumoLanguageChoice::english;
        window.defaults().setData(window.key(), edited.encode());
        QCOMPARE(app.load(), edited);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("dk.tesk.lumo.settings.v1"));
    }

    // A store reads back what it saved (or read) last without decoding it again; a record written since by
    // anyone else is read as it is.
    void aStoreReadsARecordWrittenSinceItsOwnSave()
    {
        const LumoSettingsStore store;
        LumoAppSettings saved = LumoAppSettings::defaults();
        saved.playSounds = false;
        store.save(saved);
        QCOMPARE(store.load(), saved);
        QCOMPARE(store.load(), saved);

        LumoAppSettings elsewhere = saved;
        elsewhere.vocabulary = QStringList{QStringLiteral("Zizive")};
        store.defaults().setData(store.key(), elsewhere.encode());
        QCOMPARE(store.load(), elsewhere);
    }
};

QTEST_GUILESS_MAIN(LumoSettingsStoreTest)
#include "tst_LumoSettingsStore.moc"
