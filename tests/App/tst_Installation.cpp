// What `cmake --install` puts into a prefix: the program, its desktop entry and icon, and the Zizive set-up
// script where the installed program looks for it, so the command the settings copy works there.
#include "SettingsWindow/Sections/LocalZiziveSection.h"

#include "TestWait.h"

#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class InstallationTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void theInstalledProgramFindsItsSetupScript()
    {
        const QTemporaryDir prefix;
        QVERIFY(prefix.isValid());
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(LUMO_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(LUMO_BUILD_DIR),
                       QStringLiteral("--prefix"), prefix.path()});
        QVERIFY(install.waitForFinished(TestWait::limitMs()));
        QVERIFY2(install.exitStatus() == QProcess::NormalExit && install.exitCode() == 0,
                 install.readAll().constData());

        const QString program = prefix.filePath(QStringLiteral("bin/lumo"));
        QVERIFY(QFileInfo(program).isExecutable());
        const QFileInfo script(LocalZiziveSection::setupScriptPath(QFileInfo(program).path()));
        QVERIFY2(script.isFile(), qPrintable(script.filePath()));
        QVERIFY(script.isExecutable());
        QVERIFY(script.filePath().startsWith(prefix.path() + QLatin1Char('/')));
        QVERIFY(
            QFileInfo::exists(prefix.filePath(QStringLiteral("share/applications/dk.tesk.lumo.desktop"))));
    }
};

QTEST_GUILESS_MAIN(InstallationTest)
#include "tst_Installation.moc"
