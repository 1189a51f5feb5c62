#include "Foundation/AtomicFile.h"
#include "Foundation/FileError.h"

#include "FlushRefusingFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cerrno>
#include <dlfcn.h>
#include <sys/stat.h>

namespace {
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList everyEntryIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// A folder this process flushed to the disk, and what the file the test watches held at that moment.
struct FlushedFolder {
    dev_t device = 0;
    ino_t inode = 0;
    QByteArray watchedFileThen;
};
QList<FlushedFolder> flushedFolders;
QString watchedFile;

bool wasFlushed(const QString& folder, const QByteArray& watchedFileThen)
{
    struct stat status {};
    if (::stat(QFile::encodeName(folder).constData(), &status) != 0) {
        return false;
    }
    return std::any_of(flushedFolders.cbegin(), flushedFolders.cend(), [&](const FlushedFolder& flushed) {
        return flushed.device == status.st_dev && flushed.inode == status.st_ino &&
               flushed.watchedFileThen == watchedFileThen;
    });
}
} // namespace

// Every fsync of this process passes through here on its way to the C library's, which does the work: a
// test sees which folders were flushed, and whether the rename had already put the new file in place then.
extern "C" int fsync(int fd)
{
    static const auto flush = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat status {};
    if (::fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
        flushedFolders.append({status.st_dev, status.st_ino, contentsOf(watchedFile)});
    }
    return flush(fd);
}

class AtomicFileTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void writesThePiecesInOrderPrivately_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("new file") << false;
        QTest::newRow("replacing a longer one") << true;
    }
    void writesThePiecesInOrderPrivately()
    {
        QFETCH(bool, existing);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("out.wav"));
        if (existing) {
            AtomicFile::write(path, {QByteArray(5000, 'x')});
            QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);
        }
        AtomicFile::write(path, {"head", "", QByteArray(3, 'b')});
        QCOMPARE(contentsOf(path), QByteArray("headbbb"));
        QCOMPARE(QFile::permissions(path) & ~(QFile::ReadUser | QFile::WriteUser | QFile::ExeUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        // The new contents arrive by renaming a file of their own; none is left behind.
        QCOMPARE(everyEntryIn(folder.path()), QStringList{QStringLiteral("out.wav")});
    }

    // The rename reaches the disk with the folder: a durable write flushes the folder once the new file is in
    // place, and a plain write, which keeps nothing the user made, does not.
    void aDurableWriteFlushesTheFolderAfterTheRename_data()
    {
        QTest::addColumn<bool>("durably");
        QTest::newRow("durable write") << true;
        QTest::newRow("plain write") << false;
    }

    void aDurableWriteFlushesTheFolderAfterTheRename()
    {
        QFETCH(bool, durably);
        QTemporaryDir folder;
        watchedFile = folder.filePath(QStringLiteral("settings.conf"));
        AtomicFile::write(watchedFile, {"old"});
        flushedFolders.clear();
        if (durably) {
            QCOMPARE(AtomicFile::writeDurably(watchedFile, {"new"}).has_value(), false);
        } else {
            AtomicFile::write(watchedFile, {"new"});
        }
        QCOMPARE(contentsOf(watchedFile), QByteArray("new"));
        QCOMPARE(wasFlushed(folder.path(), "new"), durably);
        QVERIFY(!wasFlushed(folder.path(), "old"));
    }

    // A file kept elsewhere and linked in (a dotfiles folder) stays linked: the file the link names, at the
    // end of a chain of links too, is replaced in its own folder, which is the one flushed; a link whose file
    // does not exist yet gets it. Links that go round in a loop fail and change nothing.
    void aLinkKeepsNamingTheFile_data()
    {
        QTest::addColumn<QStringList>("links");
        QTest::addColumn<bool>("targetExists");
        QTest::newRow("absolute link") << QStringList{QStringLiteral("/dotfiles/lumo.conf")} << true;
        QTest::newRow("relative link") << QStringList{QStringLiteral("../dotfiles/lumo.conf")} << true;
        QTest::newRow("link to a link")
            << QStringList{QStringLiteral("/config/second.conf"), QStringLiteral("/dotfiles/lumo.conf")}
            << true;
        QTest::newRow("link to a file yet to be made")
            << QStringList{QStringLiteral("/dotfiles/lumo.conf")} << false;
    }

    void aLinkKeepsNamingTheFile()
    {
        QFETCH(QStringList, links);
        QFETCH(bool, targetExists);
        QTemporaryDir root;
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("config")));
        QVERIFY(QDir(root.path()).mkpath(QStringLiteral("dotfiles")));
        const QString target = root.filePath(QStringLiteral("dotfiles/lumo.conf"));
        if (targetExists) {
            AtomicFile::write(target, {"old"});
        }
        const QString path = root.filePath(QStringLiteral("config/lumo.conf"));
        QString link = path;
        for (const QString& next : links) {
            const QString linked = next.startsWith(QLatin1Char('/')) ? root.path() + next : next;
            QCOMPARE(::symlink(QFile::encodeName(linked).constData(), QFile::encodeName(link).constData()),
                     0);
            link = next.startsWith(QLatin1Char('/')) ? linked : QFileInfo(link).dir().filePath(next);
        }
        watchedFile = target;
        flushedFolders.clear();

        QCOMPARE(AtomicFile::writeDurably(path, {"new"}).has_value(), false);

        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(contentsOf(target), QByteArray("new"));
        QVERIFY(wasFlushed(root.filePath(QStringLiteral("dotfiles")), "new"));
        QCOMPARE(everyEntryIn(root.filePath(QStringLiteral("dotfiles"))),
                 QStringList{QStringLiteral("lumo.conf")});
        QCOMPARE(QFile::permissions(target) & 0x0077, QFile::Permissions());
    }

    void linksInALoopFail()
    {
        QTemporaryDir folder;
        const QString first = folder.filePath(QStringLiteral("first"));
        const QString second = folder.filePath(QStringLiteral("second"));
        QCOMPARE(::symlink("second", QFile::encodeName(first).constData()), 0);
        QCOMPARE(::symlink("first", QFile::encodeName(second).constData()), 0);
        QVERIFY_THROWS_EXCEPTION(FileError, (void)AtomicFile::writeDurably(first, {"new"}));
        QCOMPARE(everyEntryIn(folder.path()),
                 (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
        QVERIFY(QFileInfo(first).isSymLink() && QFileInfo(second).isSymLink());
    }

    // A folder that cannot be flushed once the rename has landed (the file system answers EIO) fails nothing:
    // the new contents are in place, and the answer says only that their durability is not confirmed.
    void aFolderThatCannotBeFlushedLeavesTheWriteDone()
    {
        FlushRefusingFolder folder;
        QVERIFY2(folder.isMounted(), qPrintable(folder.problem()));
        const QString path = folder.path() + QStringLiteral("/settings.conf");
        AtomicFile::write(path, {"old"});

        const std::optional<AtomicFile::DurabilityUnconfirmed> unconfirmed =
            AtomicFile::writeDurably(path, {"new"});

        QVERIFY(unconfirmed);
        QCOMPARE(unconfirmed->folder, folder.path());
        QCOMPARE(unconfirmed->reason, qt_error_string(EIO));
        QCOMPARE(unconfirmed->description(),
                 QStringLiteral("the folder \"%1\" could not be flushed to the disk: %2")
                     .arg(folder.path(), qt_error_string(EIO)));
        QCOMPARE(contentsOf(path), QByteArray("new"));
        QCOMPARE(everyEntryIn(folder.path()), QStringList{QStringLiteral("settings.conf")});
    }

    void aFailedWriteLeavesEverythingAsItWas()
    {
        QTemporaryDir folder;
        // A folder in the way: everything up to the rename succeeds, the rename fails.
        const QString path = folder.filePath(QStringLiteral("taken"));
        QVERIFY(QDir(folder.path()).mkdir(QStringLiteral("taken")));
        QVERIFY(QFile(folder.filePath(QStringLiteral("taken/kept"))).open(QIODevice::WriteOnly));
        QVERIFY_THROWS_EXCEPTION(FileError, AtomicFile::write(path, {"new"}));
        QCOMPARE(everyEntryIn(folder.path()), QStringList{QStringLiteral("taken")});
        QCOMPARE(everyEntryIn(path), QStringList{QStringLiteral("kept")});
        QVERIFY_THROWS_EXCEPTION(FileError,
                                 AtomicFile::write(folder.filePath(QStringLiteral("missing/x")), {"new"}));
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "tst_AtomicFile.moc"
