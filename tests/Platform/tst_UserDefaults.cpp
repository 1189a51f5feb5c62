#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "FlushRefusingFolder.h"
#include "FullFilesystem.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <cerrno>

#include <memory>

class UserDefaultsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

private Q_SLOTS:
    void init() { m_home = std::make_unique<TemporaryHome>(); }
    void cleanup() { m_home.reset(); }

    void standardDomainLivesInTheConfigFolder()
    {
        UserDefaults::standard().setBoolean(QStringLiteral("flag"), true);
        QCOMPARE(UserDefaults::standard().filePath(),
                 m_home->path() + QStringLiteral("/.config/dk.tesk/lumo.conf"));
        QVERIFY(QFile::exists(UserDefaults::standard().filePath()));
    }

    void valuesKeepTheirKind()
    {
        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        defaults.setData(QStringLiteral("data"), QByteArray("{\"a\":1}\n\0x", 10));
        defaults.setString(QStringLiteral("text"), QStringLiteral("intelligence"));
        defaults.setBoolean(QStringLiteral("yes"), true);
        defaults.setBoolean(QStringLiteral("no"), false);

        // A fresh object reads what is in the file, not what the writer remembers.
        const UserDefaults reader(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QCOMPARE(reader.data(QStringLiteral("data")), QByteArray("{\"a\":1}\n\0x", 10));
        QCOMPARE(reader.data(QStringLiteral("text")), std::nullopt);
        QCOMPARE(reader.string(QStringLiteral("text")), QStringLiteral("intelligence"));
        QCOMPARE(reader.string(QStringLiteral("data")), std::nullopt);
        QCOMPARE(reader.boolean(QStringLiteral("yes")), true);
        QCOMPARE(reader.boolean(QStringLiteral("no")), false);
        QVERIFY(reader.contains(QStringLiteral("no")));
        QCOMPARE(reader.boolean(QStringLiteral("absent")), std::nullopt);
        QVERIFY(!reader.contains(QStringLiteral("absent")));

        defaults.remove(QStringLiteral("no"));
        QVERIFY(!reader.contains(QStringLiteral("no")));
    }

    void domainsAreSeparate()
    {
        UserDefaults current(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        const UserDefaults former(QStringLiteral("dk.tesk"), QStringLiteral("murel"));
        current.setBoolean(QStringLiteral("key"), true);
        QVERIFY(!former.contains(QStringLiteral("key")));
        QVERIFY(former.isReadable());
    }

    void everyWriteEmitsTheKey()
    {
        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QSignalSpy changed(&defaults, &UserDefaults::changed);
        defaults.setBoolean(QStringLiteral("dk.tesk.lumo.onboarding.completed.v1"), true);
        defaults.setString(QStringLiteral("b"), QStringLiteral("x"));
        defaults.remove(QStringLiteral("b"));
        QCOMPARE(changed.count(), 3);
        QCOMPARE(changed.at(0).at(0).toString(), QStringLiteral("dk.tesk.lumo.onboarding.completed.v1"));
        QCOMPARE(changed.at(2).at(0).toString(), QStringLiteral("b"));
    }

    void unreadableFileIsReported()
    {
        const UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("murel"));
        m_home->writeFile(QStringLiteral(".config/dk.tesk/murel.conf"), "[General\nbroken=");
        QVERIFY(!defaults.isReadable());
    }

    // Qt parses a section of the file only when a key in it is first read, and tells of a parse error only
    // the object that met it: the damage must be seen however the file was met first, and before any write.
    void damagedFileIsCopiedAsideBeforeAWrite_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<bool>("readFirst");
        const QByteArray brokenHeader = "[General]\nkept=1\n[broken\nlost=2\n";
        const QByteArray brokenLine = "[General]\nkept=1\nthis line has no equals sign\n[Other]\nmore=3\n";
        QTest::newRow("broken section header") << brokenHeader << false;
        QTest::newRow("broken line") << brokenLine << false;
        QTest::newRow("broken section header, read before") << brokenHeader << true;
        QTest::newRow("broken line, read before") << brokenLine << true;
    }

    void damagedFileIsCopiedAsideBeforeAWrite()
    {
        QFETCH(QByteArray, contents);
        QFETCH(bool, readFirst);
        const QString path = m_home->writeFile(QStringLiteral(".config/dk.tesk/lumo.conf"), contents);
        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        if (readFirst) {
            QCOMPARE(UserDefaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"))
                         .string(QStringLiteral("kept")),
                     QStringLiteral("1"));
        }
        QVERIFY(!defaults.isReadable());

        QSignalSpy kept(&defaults, &UserDefaults::keptAside);
        defaults.setBoolean(QStringLiteral("dk.tesk.lumo.migration.murel.v1"), true);
        defaults.setBoolean(QStringLiteral("second"), true);

        const QStringList copies =
            QFileInfo(path).dir().entryList({QStringLiteral("lumo-damaged-*.conf")}, QDir::Files);
        QCOMPARE(copies.size(), 1);
        const QString copy = QFileInfo(path).dir().filePath(copies.constFirst());
        QCOMPARE(kept.count(), 1);
        QCOMPARE(kept.at(0).at(0).toString(), copy);
        QCOMPARE(kept.at(0).at(1).toStringList(), QStringList());
        QCOMPARE(defaults.keptAsideCopies().size(), 1);
        QCOMPARE(defaults.keptAsideCopies().constFirst().path, copy);
        QFile copied(copy);
        QVERIFY(copied.open(QIODevice::ReadOnly));
        QCOMPARE(copied.readAll(), contents);
        QCOMPARE(copied.permissions() & 0x0077, QFile::Permissions());

        // The writes went on over what could be read.
        const UserDefaults reader(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QCOMPARE(reader.string(QStringLiteral("kept")), QStringLiteral("1"));
        QCOMPARE(reader.boolean(QStringLiteral("second")), true);
        QVERIFY(reader.isReadable());
    }

    // A key that the damage took is not left out of the file that replaces the damaged one, which would read
    // as one where it was never set: its owner's stand-in goes in. A key that could be read keeps its value,
    // the key being written gets the new one, and a file that parses whole gets no stand-in.
    void aKeyTheDamageTookGetsItsStandIn()
    {
        const QString path = m_home->writeFile(QStringLiteral(".config/dk.tesk/lumo.conf"),
                                               "[General]\nkept=1\n[broken\nlost=2\n");
        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        defaults.setStandIn(QStringLiteral("lost"), QStringLiteral("stood in"));
        defaults.setStandIn(QStringLiteral("kept"), QStringLiteral("not needed"));
        defaults.setStandIn(QStringLiteral("written"), QStringLiteral("not needed"));
        QSignalSpy kept(&defaults, &UserDefaults::keptAside);

        defaults.setString(QStringLiteral("written"), QStringLiteral("new"));

        const UserDefaults reader(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QCOMPARE(reader.string(QStringLiteral("lost")), QStringLiteral("stood in"));
        QCOMPARE(reader.string(QStringLiteral("kept")), QStringLiteral("1"));
        QCOMPARE(reader.string(QStringLiteral("written")), QStringLiteral("new"));
        QCOMPARE(kept.count(), 1);
        QCOMPARE(kept.at(0).at(1).toStringList(), QStringList{QStringLiteral("lost")});
        QCOMPARE(defaults.keptAsideCopies().constFirst().standIns, QStringList{QStringLiteral("lost")});

        defaults.remove(QStringLiteral("lost"));
        defaults.setStandIn(QStringLiteral("absent"), QStringLiteral("not needed"));
        defaults.setBoolean(QStringLiteral("flag"), true);
        QVERIFY(!reader.contains(QStringLiteral("lost")));
        QVERIFY(!reader.contains(QStringLiteral("absent")));
        QCOMPARE(kept.count(), 1);
        QVERIFY(QFileInfo(path).isFile());
    }

    // Preferences kept in a dotfiles folder and linked in stay linked: a write replaces the file the link
    // names.
    void aLinkedFileStaysLinked()
    {
        const QString target = m_home->writeFile(QStringLiteral("dotfiles/lumo.conf"), "[General]\nkept=1\n");
        const QString path = m_home->path() + QStringLiteral("/.config/dk.tesk/lumo.conf");
        QVERIFY(QDir().mkpath(QFileInfo(path).path()));
        QVERIFY(QFile::link(target, path));

        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        defaults.setBoolean(QStringLiteral("flag"), true);
        defaults.setString(QStringLiteral("text"), QStringLiteral("intelligence"));

        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QFileInfo(path).symLinkTarget(), target);
        const UserDefaults reader(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QCOMPARE(reader.string(QStringLiteral("kept")), QStringLiteral("1"));
        QCOMPARE(reader.boolean(QStringLiteral("flag")), true);
        QCOMPARE(reader.string(QStringLiteral("text")), QStringLiteral("intelligence"));
        QSettings direct(target, QSettings::IniFormat);
        QCOMPARE(direct.value(QStringLiteral("text")).toString(), QStringLiteral("intelligence"));
    }

    // A disk without room fails the write and leaves the file as it was to its last byte: the old values are
    // still read, and the writer hears why instead of a change.
    void aFullDiskLeavesTheFileAsItWas()
    {
        FullFilesystem disk;
        QVERIFY2(disk.isMounted(), qPrintable(disk.problem()));
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(disk.path()));
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        defaults.setData(QStringLiteral("record"), QByteArray(300, 'r'));
        defaults.setBoolean(QStringLiteral("flag"), true);
        const QString path = defaults.filePath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray before = file.readAll();
        file.close();
        QVERIFY2(disk.fill(), qPrintable(disk.problem()));

        QSignalSpy changed(&defaults, &UserDefaults::changed);
        QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
        defaults.setData(QStringLiteral("record"), QByteArray(400, 'n'));
        defaults.remove(QStringLiteral("flag"));

        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), before);
        QCOMPARE(QDir(disk.path() + QStringLiteral("/dk.tesk")).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("lumo.conf")});
        const UserDefaults reader(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QCOMPARE(reader.data(QStringLiteral("record")), QByteArray(300, 'r'));
        QCOMPARE(reader.boolean(QStringLiteral("flag")), true);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("record"));
        const QString reason = failed.at(0).at(1).toString();
        QVERIFY2(reason.contains(path) && reason.contains(qt_error_string(ENOSPC)), qPrintable(reason));
        QCOMPARE(failed.at(1).at(0).toString(), QStringLiteral("flag"));
    }

    // Preferences behind a link that leads nowhere (a dotfiles folder not mounted yet, links in a loop) are
    // out of reach, not missing: they read as unreadable, and no write goes through the link or in its place,
    // so the link still points where it pointed and nothing appears where the file is meant to come back.
    void aLinkThatLeadsNowhereIsNeverWrittenThrough_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("reason");
        QTest::newRow("file link into a folder not mounted yet")
            << QStringLiteral(".config/dk.tesk/lumo.conf") << QStringLiteral("dotfiles/lumo.conf")
            << QStringLiteral("leads nowhere");
        QTest::newRow("file link to a file not there")
            << QStringLiteral(".config/dk.tesk/lumo.conf") << QStringLiteral(".config/dk.tesk/gone.conf")
            << QStringLiteral("leads nowhere");
        QTest::newRow("file link to itself")
            << QStringLiteral(".config/dk.tesk/lumo.conf") << QStringLiteral(".config/dk.tesk/lumo.conf")
            << QStringLiteral("goes round in a loop");
        QTest::newRow("folder link into a folder not mounted yet")
            << QStringLiteral(".config/dk.tesk") << QStringLiteral("dotfiles/dk.tesk")
            << QStringLiteral("leads nowhere");
    }

    void aLinkThatLeadsNowhereIsNeverWrittenThrough()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, reason);
        const QString linkPath = m_home->path() + QLatin1Char('/') + link;
        const QString targetPath = m_home->path() + QLatin1Char('/') + target;
        QVERIFY(QDir().mkpath(QFileInfo(linkPath).path()));
        QVERIFY(QFile::link(targetPath, linkPath));
        const QStringList entries =
            QDir(m_home->path())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QVERIFY(!defaults.isReadable());

        QSignalSpy changed(&defaults, &UserDefaults::changed);
        QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
        defaults.setBoolean(QStringLiteral("flag"), true);
        defaults.remove(QStringLiteral("flag"));

        QCOMPARE(changed.count(), 0);
        QCOMPARE(failed.count(), 2);
        QCOMPARE(failed.at(0).at(0).toString(), QStringLiteral("flag"));
        const QString said = failed.at(0).at(1).toString();
        QVERIFY2(said.contains(linkPath) && said.contains(targetPath) && said.endsWith(reason),
                 qPrintable(said));
        QCOMPARE(QFileInfo(linkPath).symLinkTarget(), targetPath);
        QVERIFY(!QFileInfo(targetPath).exists() || targetPath == linkPath);
        QCOMPARE(QDir(QFileInfo(linkPath).path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{QFileInfo(linkPath).fileName()});
        QCOMPARE(QDir(m_home->path())
                     .entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 entries);
    }

    // A folder that cannot be flushed to the disk after the new file is in place (a file system answering
    // EIO) leaves a write done: every reader sees the new value, the change is announced, and the writer
    // hears only that it may not be on the disk yet.
    void aFolderThatCannotBeFlushedStillTakesTheWrite()
    {
        FlushRefusingFolder folder;
        QVERIFY2(folder.isMounted(), qPrintable(folder.problem()));
        const QByteArray configHome = qgetenv("XDG_CONFIG_HOME");
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path()));
        const auto restore = qScopeGuard([&] { qputenv("XDG_CONFIG_HOME", configHome); });
        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QSignalSpy changed(&defaults, &UserDefaults::changed);
        QSignalSpy failed(&defaults, &UserDefaults::writeFailed);
        QSignalSpy unconfirmed(&defaults, &UserDefaults::writeUnconfirmed);

        defaults.setData(QStringLiteral("record"), QByteArray(300, 'r'));
        defaults.setBoolean(QStringLiteral("flag"), true);

        const UserDefaults reader(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        QCOMPARE(reader.data(QStringLiteral("record")), QByteArray(300, 'r'));
        QCOMPARE(reader.boolean(QStringLiteral("flag")), true);
        QCOMPARE(failed.count(), 0);
        QCOMPARE(changed.count(), 2);
        QCOMPARE(unconfirmed.count(), 2);
        QCOMPARE(unconfirmed.at(1).at(0).toString(), QStringLiteral("flag"));
        QCOMPARE(unconfirmed.at(1).at(1).toString(),
                 QStringLiteral("the folder \"%1/dk.tesk\" could not be flushed to the disk: %2")
                     .arg(folder.path(), qt_error_string(EIO)));
    }

    // Preferences are the user's alone, including a file and folder that an earlier version left open.
    void fileIsPrivate_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("file readable by others") << true;
    }

    void fileIsPrivate()
    {
        QFETCH(bool, existing);
        const QString path = m_home->path() + QStringLiteral("/.config/dk.tesk/lumo.conf");
        if (existing) {
            m_home->writeFile(QStringLiteral(".config/dk.tesk/lumo.conf"), "[General]\nkept=1\n");
            QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                    QFile::ReadOther));
            QVERIFY(QFile::setPermissions(QFileInfo(path).path(), QFile::ReadOwner | QFile::WriteOwner |
                                                                      QFile::ExeOwner | QFile::ReadGroup |
                                                                      QFile::ExeGroup | QFile::ReadOther |
                                                                      QFile::ExeOther));
        }
        UserDefaults defaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo"));
        defaults.setBoolean(QStringLiteral("flag"), true);
        QCOMPARE(QFile::permissions(path) & 0x0077, QFile::Permissions());
        QCOMPARE(QFile::permissions(QFileInfo(path).path()) & 0x0077, QFile::Permissions());
        QCOMPARE(
            UserDefaults(QStringLiteral("dk.tesk"), QStringLiteral("lumo")).boolean(QStringLiteral("flag")),
            true);
    }

    void notificationsReachEveryListener()
    {
        QSignalSpy first(&NotificationCenter::instance(), &NotificationCenter::posted);
        QSignalSpy second(&NotificationCenter::instance(), &NotificationCenter::posted);
        NotificationCenter::instance().post(QStringLiteral("dk.tesk.lumo.settingsDidChange"));
        QCOMPARE(first.count(), 1);
        QCOMPARE(second.count(), 1);
        QCOMPARE(first.at(0).at(0).toString(), QStringLiteral("dk.tesk.lumo.settingsDidChange"));
    }
};

QTEST_GUILESS_MAIN(UserDefaultsTest)
#include "tst_UserDefaults.moc"
