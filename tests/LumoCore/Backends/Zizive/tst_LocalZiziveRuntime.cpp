#include "Backends/Zizive/LocalZiziveRuntime.h"
#include "TemporaryHome.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {
const QString applicationPython = QStringLiteral(".local/share/lumo/zizive-venv/bin/python");
const QString cachePython = QStringLiteral(".cache/lumo-hviske-spike/venv/bin/python");
const QString applicationModels = QStringLiteral(".local/share/lumo/models/huggingface");
const QString cacheModels = QStringLiteral(".cache/lumo-hviske-spike/hf");
const QString snapshot =
    QStringLiteral("/hub/models--syvai--zizive-v5.3/snapshots/574bc158f3e8ce91af7995be2928f529a05c24b6");

void makeExecutable(const TemporaryHome& home, const QString& relative, bool executable = true)
{
    const QString path = home.writeFile(relative, "#!/bin/sh\n");
    QFile::setPermissions(path, executable ? QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                           : QFile::ReadOwner | QFile::WriteOwner);
}

QUrl under(const TemporaryHome& home, const QString& relative)
{
    return QUrl::fromLocalFile(home.path() + QLatin1Char('/') + relative);
}
} // namespace

class LocalZiziveRuntimeTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void status_data()
    {
        QTest::addColumn<QStringList>("interpreters");
        QTest::addColumn<QStringList>("folders");
        QTest::addColumn<QString>("python");
        QTest::addColumn<QString>("models");
        QTest::addColumn<bool>("snapshotPresent");
        QTest::newRow("nothing") << QStringList() << QStringList() << QString() << applicationModels << false;
        QTest::newRow("both interpreters, cache models")
            << QStringList{applicationPython, cachePython} << QStringList{cacheModels + snapshot}
            << applicationPython << applicationModels << false;
        QTest::newRow("cache interpreter and models")
            << QStringList{cachePython} << QStringList{cacheModels + snapshot} << cachePython << cacheModels
            << true;
        QTest::newRow("cache interpreter, no cache models")
            << QStringList{cachePython} << QStringList() << cachePython << applicationModels << false;
        QTest::newRow("snapshot without interpreter")
            << QStringList() << QStringList{applicationModels + snapshot} << QString() << applicationModels
            << true;
        QTest::newRow("ready") << QStringList{applicationPython} << QStringList{applicationModels + snapshot}
                               << applicationPython << applicationModels << true;
    }

    void status()
    {
        QFETCH(QStringList, interpreters);
        QFETCH(QStringList, folders);
        QFETCH(QString, python);
        QFETCH(QString, models);
        QFETCH(bool, snapshotPresent);
        TemporaryHome home;
        for (const QString& interpreter : interpreters) {
            makeExecutable(home, interpreter);
        }
        for (const QString& folder : folders) {
            QVERIFY(QDir().mkpath(home.path() + QLatin1Char('/') + folder));
        }
        const LocalZiziveRuntimeStatus status = LocalZiziveRuntime::runtimeStatus();
        QCOMPARE(status.pythonURL, python.isEmpty() ? std::nullopt : std::optional(under(home, python)));
        QCOMPARE(status.hasPythonRuntime, !python.isEmpty());
        QCOMPARE(status.hfHomeURL, under(home, models));
        QCOMPARE(status.modelSnapshotURL, under(home, models + snapshot));
        QCOMPARE(status.hasModelSnapshot, snapshotPresent);
        QCOMPARE(status.isReady(), !python.isEmpty() && snapshotPresent);
    }

    void interpreterForATranscription()
    {
        TemporaryHome home;
        QVERIFY_THROWS_EXCEPTION(LocalZiziveBackendError, LocalZiziveRuntime::resolvePythonURL(std::nullopt));

        makeExecutable(home, QStringLiteral("elsewhere/python-not-executable"), false);
        qputenv("LUMO_ZIZIVE_PYTHON", "~/elsewhere/python-not-executable");
        QVERIFY_THROWS_EXCEPTION(LocalZiziveBackendError, LocalZiziveRuntime::resolvePythonURL(std::nullopt));

        makeExecutable(home, QStringLiteral("elsewhere/python"));
        qputenv("LUMO_ZIZIVE_PYTHON", "~/elsewhere/python");
        QCOMPARE(LocalZiziveRuntime::resolvePythonURL(std::nullopt),
                 under(home, QStringLiteral("elsewhere/python")));

        // A virtual environment's python is a symlink; it is used as written, never resolved.
        QDir().mkpath(home.path() + QStringLiteral("/venv/bin"));
        QVERIFY(QFile::link(home.path() + QStringLiteral("/elsewhere/python"),
                            home.path() + QStringLiteral("/venv/bin/python")));
        const QUrl link = under(home, QStringLiteral("venv/bin/python"));
        QCOMPARE(LocalZiziveRuntime::resolvePythonURL(link), link);
        qunsetenv("LUMO_ZIZIVE_PYTHON");

        makeExecutable(home, cachePython);
        QCOMPARE(LocalZiziveRuntime::resolvePythonURL(under(home, QStringLiteral("missing"))),
                 under(home, cachePython));
    }

    void modelFolderForATranscription()
    {
        TemporaryHome home;
        const QUrl cacheInterpreter = under(home, cachePython);
        const QUrl other = under(home, QStringLiteral("bin/python"));
        QCOMPARE(LocalZiziveRuntime::resolveHFHomeURL(std::nullopt, cacheInterpreter),
                 under(home, applicationModels));
        QDir().mkpath(home.path() + QLatin1Char('/') + cacheModels);
        QCOMPARE(LocalZiziveRuntime::resolveHFHomeURL(std::nullopt, cacheInterpreter),
                 under(home, cacheModels));
        QCOMPARE(LocalZiziveRuntime::resolveHFHomeURL(std::nullopt, other), under(home, applicationModels));

        qputenv("LUMO_ZIZIVE_HF_HOME", "~/not-there");
        QCOMPARE(LocalZiziveRuntime::resolveHFHomeURL(std::nullopt, other),
                 under(home, QStringLiteral("not-there")));
        const QUrl preferred = QUrl::fromLocalFile(QStringLiteral("/preferred"));
        QCOMPARE(LocalZiziveRuntime::resolveHFHomeURL(preferred, other), preferred);
        qunsetenv("LUMO_ZIZIVE_HF_HOME");
        // The status ignores both variables.
        QCOMPARE(LocalZiziveRuntime::runtimeStatus().hfHomeURL, under(home, applicationModels));
    }
};

QTEST_GUILESS_MAIN(LocalZiziveRuntimeTest)
#include "tst_LocalZiziveRuntime.moc"
