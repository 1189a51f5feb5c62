#include "EnvLoader.h"
#include "Foundation/FileError.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {
const QString key = QStringLiteral("LUMO_TEST_ENV_KEY");
const QByteArray folderMarker = "<folder>";

// Writes `contents` to `filePath`, creating its folders; the marker makes it a folder instead.
void place(const QString& filePath, const QByteArray& contents)
{
    if (contents.isNull()) {
        return;
    }
    QDir().mkpath(contents == folderMarker ? filePath : QFileInfo(filePath).path());
    if (contents == folderMarker) {
        return;
    }
    QFile file(filePath);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(contents);
}

// Makes `folder` the working folder for one scope.
class ScopedWorkingFolder {
public:
    explicit ScopedWorkingFolder(const QString& folder)
        : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~ScopedWorkingFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// Sets the looked-up variable (a null value unsets it) for one scope.
class ScopedKey {
public:
    explicit ScopedKey(const QByteArray& value)
    {
        value.isNull() ? qunsetenv(name()) : qputenv(name(), value);
    }
    ~ScopedKey() { qunsetenv(name()); }

private:
    static const char* name() { return "LUMO_TEST_ENV_KEY"; }
};

// The resolver's answer, or "<not set>" after EnvError with the expected text.
template <typename Resolve> QString outcomeOf(Resolve resolve)
{
    try {
        return resolve();
    } catch (const EnvError& error) {
        if (error.description() != key + QStringLiteral(" not set (checked environment and .env)")) {
            return error.description();
        }
        return QStringLiteral("<not set>");
    }
}

QVariantMap asMap(const QHash<QString, QString>& values)
{
    QVariantMap map;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        map.insert(it.key(), it.value());
    }
    return map;
}
} // namespace

class EnvLoaderTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void parsesLines_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::addColumn<QVariantMap>("expected");

        QTest::newRow("no inline comments")
            << QByteArray("K=value # note") << QVariantMap{{"K", "value # note"}};
        QTest::newRow("export is part of the key")
            << QByteArray("export K=v") << QVariantMap{{"export K", "v"}};
        QTest::newRow("only the first = splits") << QByteArray("K=a=b") << QVariantMap{{"K", "a=b"}};
        QTest::newRow("lines without a key are skipped")
            << QByteArray("=v\nno equals\n  # C=comment\n \t \nK=v\n\n") << QVariantMap{{"K", "v"}};
        QTest::newRow("quotes")
            << QByteArray("A=\" spaced \"\nB=\"mixed'\nC=\"\nD=\"\"\nE='single'")
            << QVariantMap{{"A", " spaced "}, {"B", "\"mixed'"}, {"C", "\""}, {"D", ""}, {"E", "single"}};
        QTest::newRow("a quote with a combining mark is no quote")
            << QByteArray("K=\"\xcc\x81x\"") << QVariantMap{{"K", QString::fromUtf8("\"\xcc\x81x\"")}};
        QTest::newRow("later line wins") << QByteArray("K=1\nK=2") << QVariantMap{{"K", "2"}};
        QTest::newRow("CR LF leaves no CR")
            << QByteArray("K=v\r\nL=w\r\n") << QVariantMap{{"K", "v"}, {"L", "w"}};
        QTest::newRow("every line break splits")
            << QByteArray("A=1\rB=2\vC=3\fD=4\xc2\x85"
                          "E=5\xe2\x80\xa8"
                          "F=6\xe2\x80\xa9G=7")
            << QVariantMap{{"A", "1"}, {"B", "2"}, {"C", "3"}, {"D", "4"},
                           {"E", "5"}, {"F", "6"}, {"G", "7"}};
        QTest::newRow("tabs and space separators trimmed")
            << QByteArray("\xc2\xa0K\xe3\x80\x80=\tv\xe2\x80\x83") << QVariantMap{{"K", "v"}};
        QTest::newRow("byte-order mark") << QByteArray("\xef\xbb\xbfK=v") << QVariantMap{{"K", "v"}};
        QTest::newRow("empty file") << QByteArray("") << QVariantMap();
    }

    void parsesLines()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        const QString filePath = folder.filePath(QStringLiteral(".env"));
        place(filePath, contents);
        QTEST(asMap(EnvLoader::load(filePath)), "expected");
    }

    void failsToLoad_data()
    {
        QTest::addColumn<QByteArray>("contents");
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("folder") << folderMarker;
        QTest::newRow("not UTF-8") << QByteArray("K=\xff");
        QTest::newRow("UTF-8 cut off at the end") << QByteArray("K=\xc3");
    }

    void failsToLoad()
    {
        QFETCH(QByteArray, contents);
        QTemporaryDir folder;
        const QString filePath = folder.filePath(QStringLiteral(".env"));
        place(filePath, contents);
        QVERIFY_THROWS_EXCEPTION(FileError, EnvLoader::load(filePath));
    }

    // A .env holds a few keys: only a regular file of at most maximumFileSize bytes is read, so that a FIFO
    // cannot hold the lookup (and the window that asked) for ever, nor a device or a huge file take the
    // memory. Such a file fails to load and is passed over; a link to a small file is read as that file.
    void readsOnlySmallRegularFiles_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("read");
        QTest::newRow("FIFO without a writer") << "fifo" << false;
        QTest::newRow("link to an endless device") << "zero" << false;
        QTest::newRow("file past the limit") << "large" << false;
        QTest::newRow("file at the limit") << "limit" << true;
        QTest::newRow("link to a small file") << "link" << true;
    }

    void readsOnlySmallRegularFiles()
    {
        QFETCH(QString, kind);
        QFETCH(bool, read);
        const TemporaryHome home;
        const QString filePath = home.path() + QStringLiteral("/.lumo/.env");
        QVERIFY(QDir().mkpath(QFileInfo(filePath).path()));
        const QByteArray line = "LUMO_TEST_ENV_KEY=one\n";
        const auto padded = [&](qint64 size) { return line + QByteArray(size - line.size(), '#'); };
        if (kind == QLatin1String("fifo")) {
            QCOMPARE(::mkfifo(QFile::encodeName(filePath).constData(), 0600), 0);
        } else if (kind == QLatin1String("zero")) {
            QVERIFY(QFile::link(QStringLiteral("/dev/zero"), filePath));
        } else if (kind == QLatin1String("large")) {
            place(filePath, padded(EnvLoader::maximumFileSize + 1));
        } else if (kind == QLatin1String("limit")) {
            place(filePath, padded(EnvLoader::maximumFileSize));
        } else {
            place(home.path() + QStringLiteral("/keys.env"), line);
            QVERIFY(QFile::link(home.path() + QStringLiteral("/keys.env"), filePath));
        }
        place(home.path() + QStringLiteral("/.config/lumo/.env"), "LUMO_TEST_ENV_KEY=two\n");
        const ScopedKey variable(QByteArray{});
        QCOMPARE(outcomeOf([] { return EnvLoader::resolveForApp(key); }),
                 read ? QStringLiteral("one") : QStringLiteral("two"));
        if (!read) {
            QVERIFY_THROWS_EXCEPTION(FileError, EnvLoader::load(filePath));
        }
    }

    void resolvesForTheApp_data()
    {
        QTest::addColumn<QByteArray>("environment"); // null: unset
        QTest::addColumn<QByteArray>("lumoFile");    // null: absent
        QTest::addColumn<QByteArray>("configFile");
        QTest::addColumn<QByteArray>("workingFile");
        QTest::addColumn<QString>("expected");

        const QByteArray none;
        QTest::newRow("environment first")
            << QByteArray("env") << QByteArray("LUMO_TEST_ENV_KEY=one") << none << none << "env";
        QTest::newRow("environment blanks unchanged")
            << QByteArray("  ") << QByteArray("LUMO_TEST_ENV_KEY=one") << none << none << "  ";
        QTest::newRow("empty environment value does not count")
            << QByteArray("") << QByteArray("LUMO_TEST_ENV_KEY=one") << none << none << "one";
        QTest::newRow("first home file hides the others")
            << none << QByteArray("LUMO_TEST_ENV_KEY=one") << QByteArray("LUMO_TEST_ENV_KEY=two")
            << QByteArray("LUMO_TEST_ENV_KEY=three") << "one";
        QTest::newRow("empty value passes on") << none << QByteArray("LUMO_TEST_ENV_KEY=")
                                               << QByteArray("LUMO_TEST_ENV_KEY=two") << none << "two";
        QTest::newRow("folder passed over")
            << none << folderMarker << QByteArray("LUMO_TEST_ENV_KEY=two") << none << "two";
        QTest::newRow("not UTF-8 passed over") << none << QByteArray("LUMO_TEST_ENV_KEY=one\xff") << none
                                               << QByteArray("LUMO_TEST_ENV_KEY=three") << "three";
        QTest::newRow("working folder")
            << none << none << QByteArray("OTHER=x") << QByteArray("LUMO_TEST_ENV_KEY=three") << "three";
        QTest::newRow("nowhere") << QByteArray("") << QByteArray("OTHER=x") << none << none << "<not set>";
    }

    void resolvesForTheApp()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QByteArray, lumoFile);
        QFETCH(QByteArray, configFile);
        QFETCH(QByteArray, workingFile);
        const TemporaryHome home;
        QTemporaryDir working;
        place(home.path() + QStringLiteral("/.lumo/.env"), lumoFile);
        place(home.path() + QStringLiteral("/.config/lumo/.env"), configFile);
        place(working.filePath(QStringLiteral(".env")), workingFile);
        const ScopedWorkingFolder workingFolder(working.path());
        const ScopedKey variable(environment);
        QTEST(outcomeOf([] { return EnvLoader::resolveForApp(key); }), "expected");
    }

    void resolvesFromAFolder_data()
    {
        QTest::addColumn<QByteArray>("environment");
        QTest::addColumn<QByteArray>("nearFile"); // in root/a, above the start folder root/a/b
        QTest::addColumn<QByteArray>("farFile");  // in root
        QTest::addColumn<QString>("start");       // relative to root; null: the working folder (root/a/b)
        QTest::addColumn<QString>("expected");

        const QByteArray none;
        const QByteArray nearValue("LUMO_TEST_ENV_KEY=near");
        const QByteArray farValue("LUMO_TEST_ENV_KEY=far");
        QTest::newRow("environment first") << QByteArray("env") << nearValue << none << "a/b"
                                           << "env";
        QTest::newRow("nearest wins") << none << nearValue << farValue << "a/b"
                                      << "near";
        QTest::newRow("farther when nothing nearer") << none << none << farValue << "a/b"
                                                     << "far";
        QTest::newRow("nearer without the key hides farther")
            << none << QByteArray("OTHER=x") << farValue << "a/b"
            << "<not set>";
        QTest::newRow("nearer folder hides farther") << none << folderMarker << farValue << "a/b"
                                                     << "<not set>";
        QTest::newRow("dot components folded") << none << nearValue << farValue << "a/b/../../a/./b"
                                               << "near";
        QTest::newRow("start folder itself") << none << nearValue << farValue << "a"
                                             << "near";
        QTest::newRow("working folder by default") << none << nearValue << farValue << QString() << "near";
        QTest::newRow("none above") << none << none << none << "a/b"
                                    << "<not set>";
    }

    void resolvesFromAFolder()
    {
        QFETCH(QByteArray, environment);
        QFETCH(QByteArray, nearFile);
        QFETCH(QByteArray, farFile);
        QFETCH(QString, start);
        QTemporaryDir root;
        QDir(root.path()).mkpath(QStringLiteral("a/b"));
        place(root.filePath(QStringLiteral("a/.env")), nearFile);
        place(root.filePath(QStringLiteral(".env")), farFile);
        const ScopedWorkingFolder workingFolder(root.filePath(QStringLiteral("a/b")));
        const ScopedKey variable(environment);
        const std::optional<QString> startFolder =
            start.isNull() ? std::nullopt : std::optional(root.path() + QLatin1Char('/') + start);
        QTEST(outcomeOf([&] { return EnvLoader::resolve(key, startFolder); }), "expected");
    }

    void searchNeverConsidersTheRoot() { QCOMPARE(EnvLoader::findDotEnv(QStringLiteral("/")), std::nullopt); }
};

QTEST_GUILESS_MAIN(EnvLoaderTest)
#include "tst_EnvLoader.moc"
