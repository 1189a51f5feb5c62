// A keyring that refuses to store a key: the process talks to a session bus of its own on which nobody owns
// the Secret Service name. The bus connection is made once per process, so this runs as a program of its own.
#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/SettingsOperations.h"
#include "Settings/LumoNotificationNames.h"

#include "TemporaryHome.h"

#include "Platform/NotificationCenter.h"

#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

class CredentialSaveRefusedTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_busFolder;
    QProcess m_bus;
    TemporaryHome m_home;

private Q_SLOTS:
    void initTestCase()
    {
        QFile config(m_busFolder.filePath(QStringLiteral("bus.conf")));
        QVERIFY(config.open(QIODevice::WriteOnly));
        config.write("<busconfig><type>session</type><listen>unix:path=" +
                     m_busFolder.filePath(QStringLiteral("bus")).toUtf8() +
                     "</listen><policy context=\"default\"><allow send_destination=\"*\"/><allow own=\"*\"/>"
                     "</policy></busconfig>");
        config.close();
        m_bus.start(QStringLiteral("dbus-daemon"),
                    {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                     QStringLiteral("--config-file=") + config.fileName()});
        QVERIFY2(m_bus.waitForStarted(10000), "dbus-daemon did not start");
        QVERIFY2(m_bus.waitForReadyRead(10000), "dbus-daemon printed no address");
        qputenv("DBUS_SESSION_BUS_ADDRESS", m_bus.readLine().trimmed());
    }

    void cleanupTestCase()
    {
        m_bus.terminate();
        m_bus.waitForFinished(10000);
    }

    void refusedSaveIsLoggedWithoutTheKeyAndNotAnnounced()
    {
        AppState state;
        AppServices services{LumoSettingsStore(),
                             LumoKeychainCredentialStore(),
                             DictationHistoryStore(DictationHistoryStore::defaultFilePath(), 10),
                             DesktopServices(),
                             nullptr,
                             nullptr};
        DiagnosticsLog log(state);
        SettingsOperations operations(state, services, log);
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);

        const QString key = QStringLiteral("gsk_refused-0123456789abcdef");
        QVERIFY(!operations.saveCredential(key, LumoCredentialProvider::groq));

        QVERIFY(posted.isEmpty());
        const QString line = state.debugLogEntries().constFirst().message;
        QVERIFY2(line.startsWith(QStringLiteral("Credential save failed for groq: ")), qPrintable(line));
        QVERIFY(state.lastError().has_value());
        QVERIFY(
            state.lastError()->startsWith(QStringLiteral("The API key could not be saved in the keyring: ")));
        QFile file(DiagnosticsLog::debugLogFilePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(!file.readAll().contains(key.toUtf8()));
        QVERIFY(!state.lastError()->contains(key));
        QCOMPARE(operations.savedCredential(LumoCredentialProvider::groq), QString());
    }
};

QTEST_GUILESS_MAIN(CredentialSaveRefusedTest)
#include "tst_CredentialSaveRefused.moc"
