// A keyring that refuses to store a key: the process talks to a session bus of its own on which nobody owns
// the Secret Service name. The bus connection is made once per process, so this runs as a program of its own.
#include "Core/AppServices.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Core/SettingsOperations.h"
#include "Settings/LumoNotificationNames.h"

#include "AsyncTest.h"
#include "PrivateSessionBus.h"
#include "TemporaryHome.h"

#include "Platform/NotificationCenter.h"

#include <QFile>
#include <QSignalSpy>
#include <QTest>

class CredentialSaveRefusedTest : public QObject {
    Q_OBJECT

    PrivateSessionBus m_bus;
    TemporaryHome m_home;

private Q_SLOTS:
    void initTestCase() { QVERIFY2(m_bus.start(), "the private session bus did not start"); }

    void refusedSaveIsLoggedWithoutTheKeyAndNotAnnounced()
    {
        AppState state;
        AppServices services{LumoSettingsStore(), LumoKeychainCredentialStore(),
                             DictationHistoryStore(DictationHistoryStore::defaultFilePath(), 10),
                             DesktopServices(), nullptr};
        DiagnosticsLog log(state);
        SettingsOperations operations(state, services, log);
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);

        const QString key = QStringLiteral("gsk_refused-0123456789abcdef");
        const Outcome<void> saved =
            awaitOutcome(operations.saveCredential(key, LumoCredentialProvider::groq));
        QVERIFY(saved.errorAs<LumoKeychainError>());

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
        QVERIFY(awaitOutcome(operations.savedCredential(LumoCredentialProvider::groq))
                    .errorAs<LumoKeychainError>());
    }
};

QTEST_GUILESS_MAIN(CredentialSaveRefusedTest)
#include "tst_CredentialSaveRefused.moc"
