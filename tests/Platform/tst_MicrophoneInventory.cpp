// lumo-test-resource: microphone
// What the sound server says about the default input: the test's own server (its pipe source is a
// microphone), a server that does not exist, and one too busy to answer.
#include "Platform/MicrophoneInventory.h"

#include "SilentSoundServer.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

class MicrophoneInventoryTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void permission_data()
    {
        QTest::addColumn<QString>("server");
        QTest::addColumn<QString>("permission");
        QTest::newRow("pipe microphone") << QString() << QStringLiteral("authorized");
        QTest::newRow("no server") << QStringLiteral("gone") << QStringLiteral("denied");
        QTest::newRow("server too busy to answer") << QStringLiteral("silent") << QStringLiteral("unknown");
    }

    void permission()
    {
        QFETCH(QString, server);
        QFETCH(QString, permission);
        QVERIFY2(qEnvironmentVariableIsSet("PULSE_SERVER"), "needs the sound server of scripts/test.sh");
        const QByteArray testServer = qgetenv("PULSE_SERVER");
        QTemporaryDir folder;
        std::unique_ptr<SilentSoundServer> silent;
        if (server == QLatin1String("gone")) {
            qputenv("PULSE_SERVER", "unix:" + folder.filePath(QStringLiteral("native")).toLocal8Bit());
        } else if (server == QLatin1String("silent")) {
            silent = std::make_unique<SilentSoundServer>();
            QVERIFY(silent->isListening());
        }

        const MicrophoneStatus status = MicrophoneInventory::defaultInput();
        qputenv("PULSE_SERVER", testServer);
        QCOMPARE(status.permission(), permission);
        QCOMPARE(status.available, permission == QLatin1String("authorized"));
        QCOMPARE(status.problem.isEmpty(), status.available);
        QCOMPARE(status.name.isEmpty(), !status.available);
    }
};

QTEST_MAIN(MicrophoneInventoryTest)
#include "tst_MicrophoneInventory.moc"
