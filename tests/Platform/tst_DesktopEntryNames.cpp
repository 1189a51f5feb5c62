// Names of applications from their desktop entries, in a temporary XDG tree.
#include "Platform/DesktopEntryNames.h"

#include "TemporaryHome.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>

namespace {
QByteArray entry(const QByteArray& lines)
{
    return "[Desktop Entry]\nType=Application\nExec=true\n" + lines +
           "\n[Desktop Action new]\nName=Not this\n";
}
} // namespace

class DesktopEntryNamesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;

    // "home" is $XDG_DATA_HOME; "system-a" and "system-b" are $XDG_DATA_DIRS, in that order.
    static QString dataFolder(const QString& which)
    {
        return which == QLatin1String("home") ? QStringLiteral(".local/share") : which;
    }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("XDG_DATA_DIRS",
                (m_home->path() + QStringLiteral("/system-a:") + m_home->path() + QStringLiteral("/system-b"))
                    .toUtf8());
    }

    void cleanup()
    {
        m_home.reset();
        qunsetenv("XDG_DATA_DIRS");
    }

    void nameForWindowClass_data()
    {
        QTest::addColumn<QStringList>("files"); // folder, file name, contents: three entries per file
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<QString>("name"); // empty: none

        const QString localised = QStringLiteral("Name[%1]=Localised").arg(QLocale::system().name());
        QTest::newRow("StartupWMClass")
            << QStringList{"home", "probe.desktop", "StartupWMClass=ProbeClass\nName=Probe"} << "ProbeClass"
            << "Probe";
        QTest::newRow("StartupWMClass before file name")
            << QStringList{"home", "probeclass.desktop", "Name=By file",
                           "home", "zz.desktop",         "StartupWMClass=ProbeClass\nName=By class"}
            << "ProbeClass"
            << "By class";
        QTest::newRow("StartupWMClass matches case")
            << QStringList{"home", "x.desktop", "StartupWMClass=probeclass\nName=X"} << "ProbeClass"
            << "";
        QTest::newRow("file name ignores case")
            << QStringList{"system-a", "probeclass.desktop", "Name=Probe"} << "ProbeClass"
            << "Probe";
        QTest::newRow("data home hides the system's")
            << QStringList{"home", "probe.desktop", "Name=Mine", "system-a", "probe.desktop", "Name=System"}
            << "probe"
            << "Mine";
        QTest::newRow("first system folder wins") << QStringList{"system-a", "probe.desktop", "Name=First",
                                                                 "system-b", "probe.desktop", "Name=Second"}
                                                  << "probe"
                                                  << "First";
        QTest::newRow("hidden entry hides the system's")
            << QStringList{"home",     "probe.desktop", "Hidden=true\nName=Mine",
                           "system-a", "probe.desktop", "Name=System"}
            << "probe"
            << "";
        QTest::newRow("localised name")
            << QStringList{"home", "probe.desktop", "Name=Plain\n" + localised} << "probe"
            << "Localised";
        QTest::newRow("escapes") << QStringList{"home", "probe.desktop", "Name=Probe\\sOne"} << "probe"
                                 << "Probe One";
        QTest::newRow("subfolder id")
            << QStringList{"home", "vendor/probe.desktop", "Name=Vendor probe"} << "vendor-probe"
            << "Vendor probe";
        QTest::newRow("no entry") << QStringList{"home", "other.desktop", "Name=Other"} << "probe"
                                  << "";
    }

    void nameForWindowClass()
    {
        QFETCH(QStringList, files);
        QFETCH(QString, windowClass);
        QFETCH(QString, name);
        for (qsizetype index = 0; index + 2 < files.size(); index += 3) {
            m_home->writeFile(dataFolder(files[index]) + QStringLiteral("/applications/") + files[index + 1],
                              entry(files[index + 2].toUtf8()));
        }
        DesktopEntryNames names;
        QCOMPARE(names.nameForWindowClass(windowClass).value_or(QString()), name);
    }

    void notAnApplication()
    {
        m_home->writeFile(QStringLiteral(".local/share/applications/probe.desktop"),
                          "[Desktop Entry]\nType=Link\nName=Probe\nURL=https://example.invalid/\n");
        DesktopEntryNames names;
        QCOMPARE(names.nameForWindowClass(QStringLiteral("probe")), std::nullopt);
    }

    void entryInstalledLaterIsFound()
    {
        const QString folder = m_home->path() + QStringLiteral("/.local/share/applications");
        m_home->writeFile(QStringLiteral(".local/share/applications/other.desktop"), entry("Name=Other"));
        DesktopEntryNames names;
        QCOMPARE(names.nameForWindowClass(QStringLiteral("probe")), std::nullopt);

        m_home->writeFile(QStringLiteral(".local/share/applications/probe.desktop"), entry("Name=Probe"));
        // Within one clock tick of the first look the folder's time may not have moved on: move it.
        const timespec later[2] = {{0, UTIME_OMIT}, {QDateTime::currentSecsSinceEpoch() + 10, 0}};
        QCOMPARE(utimensat(AT_FDCWD, QFile::encodeName(folder).constData(), later, 0), 0);
        QCOMPARE(names.nameForWindowClass(QStringLiteral("probe")), QStringLiteral("Probe"));
    }
};

QTEST_GUILESS_MAIN(DesktopEntryNamesTest)
#include "tst_DesktopEntryNames.moc"
