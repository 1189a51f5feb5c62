// What `cmake --install` puts into a prefix: the program and the module it loads the application from,
// its desktop entry and icon, the Zizive set-up script where the installed program looks for it, so the
// command the settings copy works there, the tray's symbolic icons where the desktop's icon theme finds
// them by name, and the licence file, which names the module that whisper.cpp is built into.
#include "Menu/LumoTrayIcon.h"
#include "SettingsWindow/Sections/LocalZiziveSection.h"

#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QIcon>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class InstallationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY(m_prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(LUMO_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(LUMO_BUILD_DIR),
                       QStringLiteral("--prefix"), m_prefix.path()});
        QVERIFY(install.waitForFinished(TestWait::limitMs()));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());
    }

    void theInstalledProgramFindsItsSetupScript()
    {
        const QTemporaryDir& prefix = m_prefix;

        const QString program = prefix.filePath(QStringLiteral("bin/lumo"));
        QVERIFY(QFileInfo(program).isExecutable());
        const QFileInfo script(LocalZiziveSection::setupScriptPath(QFileInfo(program).path()));
        QVERIFY2(script.isFile(), qPrintable(script.filePath()));
        QVERIFY(script.isExecutable());
        QVERIFY(script.filePath().startsWith(prefix.path() + QLatin1Char('/')));
        // Its guide, in the package's documentation.
        const QFileInfo guide(LocalZiziveSection::setupGuidePath(QFileInfo(program).path()));
        QVERIFY2(guide.isFile(), qPrintable(guide.filePath()));
        QVERIFY(guide.filePath().startsWith(prefix.path() + QStringLiteral("/share/doc/lumo/")));
        QVERIFY(
            QFileInfo::exists(prefix.filePath(QStringLiteral("share/applications/dk.tesk.lumo.desktop"))));
    }

    // The program loads the start and the application from modules at fixed paths from its own folder.
    void theInstalledProgramFindsItsApplication_data()
    {
        QTest::addColumn<QString>("fromProgram");
        QTest::newRow("start") << QStringLiteral(LUMO_START_MODULE_FROM_PROGRAM);
        QTest::newRow("application") << QStringLiteral(LUMO_APPLICATION_MODULE_FROM_PROGRAM);
    }

    void theInstalledProgramFindsItsApplication()
    {
        QFETCH(QString, fromProgram);
        const QString program = m_prefix.filePath(QStringLiteral("bin/lumo"));
        const QFileInfo module(QDir::cleanPath(QFileInfo(program).path() + QLatin1Char('/') + fromProgram));
        QVERIFY2(module.isFile(), qPrintable(module.filePath()));
        QVERIFY(module.filePath().startsWith(m_prefix.path() + QLatin1Char('/')));
    }

    // The licence file names the file whisper.cpp is built into: the application module, not the program,
    // which loads it.
    void theLicenceFileNamesTheModuleWhisperIsBuiltInto()
    {
        QFile copyright(m_prefix.filePath(QStringLiteral("share/doc/lumo/copyright")));
        QVERIFY(copyright.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(copyright.readAll());
        const qsizetype start = text.indexOf(QStringLiteral("\nComment: "));
        QVERIFY(start >= 0);
        // The field goes on over the lines that begin with a blank.
        QString comment = text.mid(start + 1, text.indexOf(QStringLiteral("\n\n"), start) - start - 1);
        comment.replace(QStringLiteral("\n "), QStringLiteral(" "));
        QVERIFY2(comment.contains(QStringLiteral("whisper.cpp")), qPrintable(comment));
        const QString prefix = QStringLiteral(LUMO_INSTALL_PREFIX);
        const QString module = QDir::cleanPath(prefix + QStringLiteral("/bin/") +
                                               QStringLiteral(LUMO_APPLICATION_MODULE_FROM_PROGRAM));
        QVERIFY2(comment.contains(module + QLatin1Char(',')), qPrintable(comment));
        QVERIFY2(!comment.contains(prefix + QStringLiteral("/bin/lumo")), qPrintable(comment));
        QVERIFY(QFileInfo(m_prefix.path() + module.mid(prefix.size())).isFile());
    }

    void theTrayFindsItsSymbolicIconsInTheIconTheme_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<QString>("name");
        QTest::newRow("idle") << false << QStringLiteral("dk.tesk.lumo-symbolic");
        QTest::newRow("recording") << true << QStringLiteral("dk.tesk.lumo-recording-symbolic");
    }

    void theTrayFindsItsSymbolicIconsInTheIconTheme()
    {
        QFETCH(bool, recording);
        QFETCH(QString, name);
        QVERIFY(QFileInfo::exists(
            m_prefix.filePath(QStringLiteral("share/icons/hicolor/symbolic/apps/%1.svg").arg(name))));
        // The theme's folders are listed by the index the desktop's hicolor theme installs.
        QIcon::setThemeSearchPaths(
            {m_prefix.filePath(QStringLiteral("share/icons")), QStringLiteral("/usr/share/icons")});
        QIcon::setThemeName(QStringLiteral("hicolor"));
        const QIcon icon = LumoTrayIcon::iconFor(recording);
        QCOMPARE(icon.name(), name);
        QVERIFY(icon.isMask());
        QVERIFY(!icon.pixmap(22).isNull());
    }

private:
    const QTemporaryDir m_prefix;
};

QTEST_MAIN(InstallationTest)
#include "tst_Installation.moc"
