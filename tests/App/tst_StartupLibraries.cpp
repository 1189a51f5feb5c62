// What the dynamic loader maps for a start: the `lumo` program, the start module that puts the tray icon up
// and the application module it loads meanwhile, each with every library they pull in, mapped and relocated
// on each start. The libraries that only the microphone, the event sounds, the keyring, the text caret, audio
// files and HTTP requests need are opened on first use instead, so none of them may be among those load-time
// libraries; and the network stack, which only the engines need, is not among what the start module maps.
#include <QProcess>
#include <QTest>

namespace {
// Listing the libraries maps them but runs nothing, so the limit is only for a machine under load.
constexpr int limitMs = 60'000;

// The names of the libraries the loader maps for `binary`, from its listing ("\tlibX.so.1 => /path (0x...)").
QStringList loadTimeLibraries(const QString& binary)
{
    QProcess ldd;
    ldd.start(QStringLiteral("ldd"), {binary});
    if (!ldd.waitForFinished(limitMs) || ldd.exitCode() != 0) {
        return {};
    }
    QStringList names;
    const QStringList lines =
        QString::fromUtf8(ldd.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    for (const QString& line : lines) {
        names.append(line.trimmed().section(QLatin1Char(' '), 0, 0));
    }
    return names;
}
} // namespace

class StartupLibrariesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void openedOnFirstUseOnly_data()
    {
        QTest::addColumn<QString>("binary");
        QTest::addColumn<QString>("soname");
        const QList<std::pair<const char*, QString>> binaries{
            {"program", QStringLiteral(LUMO_EXECUTABLE)},
            {"start module", QStringLiteral(LUMO_START_MODULE)},
            {"application module", QStringLiteral(LUMO_APPLICATION_MODULE)}};
        const QList<std::pair<const char*, QString>> libraries{
            {"sound server", QStringLiteral("libpulse.so.0")},
            {"audio files", QStringLiteral("libsndfile.so.1")},
            {"event sounds", QStringLiteral("libcanberra.so.0")},
            {"keyring", QStringLiteral("libsecret-1.so.0")},
            {"keyring's GIO", QStringLiteral("libgio-2.0.so.0")},
            {"text caret", QStringLiteral("libatspi.so.0")},
            {"resampling", QStringLiteral("libsoxr.so.0")},
            {"HTTP", QStringLiteral("libcurl.so.4")}};
        for (const auto& [binaryName, binary] : binaries) {
            for (const auto& [libraryName, soname] : libraries) {
                QTest::addRow("%s, %s", binaryName, libraryName) << binary << soname;
            }
        }
        const QList<std::pair<const char*, QString>> engineLibraries{
            {"network", QStringLiteral("libQt6Network.so.6")},
            {"web sockets", QStringLiteral("libQt6WebSockets.so.6")},
            {"Kerberos", QStringLiteral("libgssapi_krb5.so.2")}};
        for (const auto& [libraryName, soname] : engineLibraries) {
            QTest::addRow("start module, %s", libraryName) << QStringLiteral(LUMO_START_MODULE) << soname;
        }
    }

    void openedOnFirstUseOnly()
    {
        QFETCH(QString, binary);
        QFETCH(QString, soname);
        const QStringList mapped = loadTimeLibraries(binary);
        // The listing itself worked: every program maps the C library.
        QVERIFY2(mapped.contains(QStringLiteral("libc.so.6")), qPrintable(mapped.join(QLatin1Char(' '))));
        QVERIFY2(!mapped.contains(soname), qPrintable(mapped.join(QLatin1Char(' '))));
    }
};

QTEST_GUILESS_MAIN(StartupLibrariesTest)
#include "tst_StartupLibraries.moc"
