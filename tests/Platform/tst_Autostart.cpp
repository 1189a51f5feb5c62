// The autostart entry on real files in a temporary home; the desktop's own launcher (gio) reads it back.
#include "Foundation/FileError.h"
#include "Platform/Autostart.h"

#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>

namespace {
// A program that writes the path it was started by, so the test sees how the launcher split the Exec line.
QString writeReporter(const QString& folder, const QString& report)
{
    QDir().mkpath(folder);
    const QString path = folder + QStringLiteral("/lumo app");
    QFile script(path);
    if (!script.open(QIODevice::WriteOnly)) {
        qFatal("cannot write the reporter");
    }
    script.write(QStringLiteral("#!/bin/sh\nprintf '%s|%s' \"$0\" \"$#\" > '%1'\n").arg(report).toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
} // namespace

class AutostartTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void quotesTheExecLineAsDesktopEntriesRequire_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("exec");
        QTest::newRow("plain") << QStringList{"/usr/bin/lumo"} << "/usr/bin/lumo";
        QTest::newRow("space") << QStringList{"/opt/my apps/lumo"} << "\"/opt/my apps/lumo\"";
        QTest::newRow("quote, dollar, backquote")
            << QStringList{"/a\"b$c`d/lumo"} << "\"/a\\\\\"b\\\\$c\\\\`d/lumo\"";
        QTest::newRow("backslash") << QStringList{"/a\\b/lumo"} << "\"/a\\\\\\\\b/lumo\"";
        QTest::newRow("percent") << QStringList{"/a%b/lumo"} << "/a%%b/lumo";
        QTest::newRow("two arguments") << QStringList{"/usr/bin/lumo", "--x y"} << "/usr/bin/lumo \"--x y\"";
    }
    void quotesTheExecLineAsDesktopEntriesRequire()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, exec);
        QCOMPARE(Autostart::execValue(arguments), exec);
    }

    // The path holds a blank, both quotes, a dollar and a backslash: the launcher must run exactly this
    // program, with no arguments. (GLib's launcher refuses a program path with a percent sign, even written
    // as the "%%" the rules ask for, so none is tried here.)
    void onStartsThisProgramAtLogin()
    {
        TemporaryHome home;
        const QString report = home.path() + QStringLiteral("/report");
        const QString program =
            writeReporter(home.path() + QStringLiteral("/Lumo \"beta\" it's $HOME a\\b"), report);
        Autostart autostart(program);
        QCOMPARE(autostart.entryPath(),
                 home.path() + QStringLiteral("/.config/autostart/dk.tesk.lumo.desktop"));
        QVERIFY(!autostart.isEnabled());

        autostart.setEnabled(true);
        QVERIFY(autostart.isEnabled());
        const QByteArray entry = readAll(autostart.entryPath());
        QVERIFY(entry.startsWith("[Desktop Entry]\n"));
        QVERIFY(entry.contains("\nType=Application\n"));

        QProcess launcher;
        launcher.start(QStringLiteral("gio"), {QStringLiteral("launch"), autostart.entryPath()});
        QVERIFY2(launcher.waitForFinished(60000), "gio launch did not finish");
        QCOMPARE(launcher.exitCode(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(readAll(report), (program + QStringLiteral("|0")).toUtf8(), 60000);
    }

    void offRemovesTheEntry()
    {
        TemporaryHome home;
        Autostart autostart(QStringLiteral("/usr/bin/lumo"));
        autostart.setEnabled(true);
        autostart.setEnabled(false);
        QVERIFY(!autostart.isEnabled());
        QVERIFY(!QFile::exists(autostart.entryPath()));
        // Switching off what is already off is no failure.
        autostart.setEnabled(false);
    }

    void anEntrySwitchedOffElsewhereReadsOff_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("plain") << QByteArray("[Desktop Entry]\nType=Application\nExec=lumo\n") << true;
        QTest::newRow("hidden") << QByteArray("[Desktop Entry]\nType=Application\nExec=lumo\nHidden=true\n")
                                << false;
        QTest::newRow("disabled by the desktop's tool")
            << QByteArray("[Desktop Entry]\nExec=lumo\nX-GNOME-Autostart-enabled=false\n") << false;
        QTest::newRow("keys of another group do not count")
            << QByteArray("[Desktop Entry]\nExec=lumo\n[Desktop Action x]\nHidden=true\n") << true;
    }
    void anEntrySwitchedOffElsewhereReadsOff()
    {
        QFETCH(QByteArray, entry);
        QFETCH(bool, enabled);
        TemporaryHome home;
        home.writeFile(QStringLiteral(".config/autostart/dk.tesk.lumo.desktop"), entry);
        Autostart autostart(QStringLiteral("/usr/bin/lumo"));
        QCOMPARE(autostart.isEnabled(), enabled);
        // Switching on writes the entry afresh, whatever switched it off.
        autostart.setEnabled(true);
        QVERIFY(autostart.isEnabled());
    }

    // Where nothing can be written (the test may run as root, whom file modes do not stop): a file where the
    // folder should be, and a configuration folder inside /proc.
    void anUnwritableFolderFailsAndReadsOff_data()
    {
        QTest::addColumn<bool>("fileInTheWay");
        QTest::newRow("a file where the folder should be") << true;
        QTest::newRow("a folder nothing can be created in") << false;
    }
    void anUnwritableFolderFailsAndReadsOff()
    {
        QFETCH(bool, fileInTheWay);
        TemporaryHome home;
        if (fileInTheWay) {
            home.writeFile(QStringLiteral(".config/autostart"), "not a folder");
        } else {
            qputenv("XDG_CONFIG_HOME", "/proc/self/lumo-config");
        }
        Autostart autostart(QStringLiteral("/usr/bin/lumo"));
        QVERIFY_THROWS_EXCEPTION(FileError, autostart.setEnabled(true));
        QVERIFY(!autostart.isEnabled());
    }
};

QTEST_GUILESS_MAIN(AutostartTest)
#include "tst_Autostart.moc"
