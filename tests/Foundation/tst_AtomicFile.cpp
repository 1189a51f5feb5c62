#include "Foundation/AtomicFile.h"
#include "Foundation/FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

namespace {
QByteArray contentsOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QStringList everyEntryIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}
} // namespace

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
