// Lumo's text follows the font the desktop names, and keeps its design sizes where the desktop names none.
// Each desktop is a process of its own (the probe), on the real X server, with the platform theme Qt picks
// for that desktop reading the desktop's own settings: a KDE session's kdeglobals, or nothing at all.
#include "TestWait.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

using Environment = QList<QPair<QString, QString>>;

QJsonObject probe(const Environment& environment, const QString& configFolder)
{
    QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
    for (const QString& name : {QStringLiteral("QT_QPA_PLATFORMTHEME"), QStringLiteral("XDG_CURRENT_DESKTOP"),
                                QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("QT_FONT_DPI"),
                                QStringLiteral("QT_SCALE_FACTOR")}) {
        variables.remove(name);
    }
    variables.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    variables.insert(QStringLiteral("XDG_CONFIG_HOME"), configFolder);
    for (const auto& [name, value] : environment) {
        variables.insert(name, value);
    }
    QProcess process;
    process.setProcessEnvironment(variables);
    process.start(QStringLiteral(LUMO_FONT_PROBE_PATH));
    if (!process.waitForFinished(TestWait::limitMs()) || process.exitCode() != 0) {
        qWarning().noquote() << process.readAllStandardError();
        return {};
    }
    return QJsonDocument::fromJson(process.readAllStandardOutput()).object();
}

} // namespace

class tst_DesktopFont : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "the tests' X server is missing"); }

    void textFollowsTheDesktopsFont_data()
    {
        QTest::addColumn<Environment>("environment");
        // The desktop's general font as its settings name it; empty for none.
        QTest::addColumn<QString>("desktopFont");
        QTest::addColumn<int>("body");
        QTest::addColumn<int>("caption");
        QTest::addColumn<int>("title");

        const Environment kde{{QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("KDE")},
                              {QStringLiteral("KDE_SESSION_VERSION"), QStringLiteral("5")}};
        // X11 without a desktop's platform theme: Qt's own 9 pt fallback is no choice of the user's.
        QTest::newRow("no desktop font") << Environment{} << QString() << 13 << 11 << 20;
        // GNOME's theme in Qt without a GTK plugin knows no font either and reports the same fallback.
        QTest::newRow("GNOME without a font of its own")
            << Environment{{QStringLiteral("XDG_CURRENT_DESKTOP"), QStringLiteral("GNOME")}} << QString()
            << 13 << 11 << 20;
        // A font scale set through the DPI scales every logical pixel; the design sizes stay as they are.
        QTest::newRow("no desktop font, larger DPI")
            << Environment{{QStringLiteral("QT_FONT_DPI"), QStringLiteral("120")}} << QString() << 13 << 11
            << 20;
        // 11 pt = 14.7 px: the body text is the desktop's, a caption and a title in the design's proportion.
        QTest::newRow("desktop font 11 pt")
            << kde << QStringLiteral("DejaVu Sans,11,-1,5,50,0,0,0,0,0") << 15 << 12 << 23;
        QTest::newRow("desktop font 14 pt")
            << kde << QStringLiteral("DejaVu Sans,14,-1,5,50,0,0,0,0,0") << 19 << 16 << 29;
        // A desktop that chose a small font gets small text: it is the user's choice.
        QTest::newRow("desktop font 8 pt")
            << kde << QStringLiteral("DejaVu Sans,8,-1,5,50,0,0,0,0,0") << 11 << 9 << 16;
    }

    void textFollowsTheDesktopsFont()
    {
        QFETCH(Environment, environment);
        QFETCH(QString, desktopFont);
        QFETCH(int, body);
        QFETCH(int, caption);
        QFETCH(int, title);
        QTemporaryDir config;
        QVERIFY(config.isValid());
        if (!desktopFont.isEmpty()) {
            QFile settings(config.filePath(QStringLiteral("kdeglobals")));
            QVERIFY(settings.open(QIODevice::WriteOnly));
            settings.write("[General]\nfont=" + desktopFont.toUtf8() + "\n");
        }

        const QJsonObject sizes = probe(environment, config.path());
        QVERIFY(!sizes.isEmpty());
        QCOMPARE(sizes.value(QStringLiteral("body")).toInt(), body);
        QCOMPARE(sizes.value(QStringLiteral("caption")).toInt(), caption);
        QCOMPARE(sizes.value(QStringLiteral("title")).toInt(), title);
        if (!desktopFont.isEmpty()) {
            QCOMPARE(sizes.value(QStringLiteral("bodyFamily")).toString(), QStringLiteral("DejaVu Sans"));
        }
        // Native controls draw in the same font as Lumo's own text, and a native push button is as tall as
        // one of Lumo's own at that size.
        QCOMPARE(sizes.value(QStringLiteral("nativeButton")).toInt(), body);
        QCOMPARE(sizes.value(QStringLiteral("nativeButtonFamily")).toString(),
                 sizes.value(QStringLiteral("bodyFamily")).toString());
        QCOMPARE(sizes.value(QStringLiteral("nativeButtonHeight")).toInt(),
                 sizes.value(QStringLiteral("ownButtonHeight")).toInt());
        QVERIFY(sizes.value(QStringLiteral("ownButtonHeight")).toInt() >= body * 2);
    }
};

QTEST_GUILESS_MAIN(tst_DesktopFont)
#include "tst_DesktopFont.moc"
