// Which sound settings program is opened, over fake programs on PATH: the running desktop's own first, else
// the first of the list that is installed, none when none is.
#include "Platform/SoundSettings.h"

#include "FakeExecutables.h"

#include <QScopeGuard>
#include <QTest>

class SoundSettingsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theDesktopsOwnProgramComesFirst_data()
    {
        QTest::addColumn<QString>("desktop");
        QTest::addColumn<QStringList>("installed");
        QTest::addColumn<QString>("opened");
        const QStringList both{QStringLiteral("pavucontrol"), QStringLiteral("gnome-control-center")};
        QTest::newRow("none installed") << QStringLiteral("GNOME") << QStringList() << QString();
        QTest::newRow("GNOME") << QStringLiteral("GNOME") << both << QStringLiteral("gnome-control-center");
        QTest::newRow("Ubuntu's GNOME")
            << QStringLiteral("ubuntu:GNOME") << both << QStringLiteral("gnome-control-center");
        QTest::newRow("another desktop")
            << QStringLiteral("XFCE") << both << QStringLiteral("gnome-control-center");
        QTest::newRow("no desktop, only the mixer")
            << QString() << QStringList{QStringLiteral("pavucontrol")} << QStringLiteral("pavucontrol");
        QTest::newRow("KDE without its own")
            << QStringLiteral("KDE") << QStringList{QStringLiteral("pavucontrol")}
            << QStringLiteral("pavucontrol");
    }

    void theDesktopsOwnProgramComesFirst()
    {
        QFETCH(QString, desktop);
        QFETCH(QStringList, installed);
        QFETCH(QString, opened);
        const QByteArray path = qgetenv("PATH");
        const QByteArray current = qgetenv("XDG_CURRENT_DESKTOP");
        const auto restore = qScopeGuard([&] {
            qputenv("PATH", path);
            qputenv("XDG_CURRENT_DESKTOP", current);
        });
        FakeExecutables fakes;
        for (const QString& program : std::as_const(installed)) {
            fakes.write(program, "exit 0\n");
        }
        qputenv("PATH", fakes.path().toLocal8Bit());
        qputenv("XDG_CURRENT_DESKTOP", desktop.toLocal8Bit());

        const std::optional<SoundSettings::Program> program = SoundSettings::installedProgram();
        QCOMPARE(program ? program->executable : QString(), opened);
        QCOMPARE(SoundSettings::open(), !opened.isEmpty());
    }
};

QTEST_MAIN(SoundSettingsTest)
#include "tst_SoundSettings.moc"
