// What the dynamic loader maps before `lumo` reaches main(): every library there is mapped and relocated on
// each start, before the tray icon can appear. The libraries that only the microphone, the event sounds, the
// keyring, the text caret and audio files need are opened on first use instead, so none of them may be among
// the program's load-time libraries (not even pulled in by another one).
#include <QProcess>
#include <QRegularExpression>
#include <QTest>

namespace {
// Listing the libraries maps them but runs nothing, so the limit is only for a machine under load.
constexpr int limitMs = 60'000;
} // namespace

class StartupLibrariesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openedOnFirstUseOnly_data()
    {
        QTest::addColumn<QString>("soname");
        QTest::newRow("sound server") << QStringLiteral("libpulse.so.0");
        QTest::newRow("audio files") << QStringLiteral("libsndfile.so.1");
        QTest::newRow("event sounds") << QStringLiteral("libcanberra.so.0");
        QTest::newRow("keyring") << QStringLiteral("libsecret-1.so.0");
        QTest::newRow("keyring's GIO") << QStringLiteral("libgio-2.0.so.0");
        QTest::newRow("text caret") << QStringLiteral("libatspi.so.0");
        QTest::newRow("resampling") << QStringLiteral("libsoxr.so.0");
    }

    void openedOnFirstUseOnly()
    {
        QFETCH(QString, soname);
        // The loader's own listing: what it would map for the program, and nothing run.
        QProcess loader;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LD_TRACE_LOADED_OBJECTS"), QStringLiteral("1"));
        loader.setProcessEnvironment(environment);
        loader.start(QStringLiteral(LUMO_EXECUTABLE), {});
        QVERIFY(loader.waitForFinished(limitMs));
        QCOMPARE(loader.exitCode(), 0);
        const QStringList mapped =
            QString::fromUtf8(loader.readAllStandardOutput())
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                .replaceInStrings(QRegularExpression(QStringLiteral("^\\s+|\\s.*$")), QString());
        // The listing itself works: Qt is always there.
        QVERIFY2(mapped.contains(QStringLiteral("libQt6Core.so.6")),
                 qPrintable(mapped.join(QLatin1Char(' '))));
        QVERIFY2(!mapped.contains(soname), qPrintable(mapped.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(StartupLibrariesTest)
#include "tst_StartupLibraries.moc"
