#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoKeychainError.h"

#include "AsyncTest.h"
#include "PrivateSessionBus.h"
#include "TemporaryHome.h"

#include <QDirIterator>
#include <QFile>
#include <QTest>

// The keyring is not running: the process talks to a session bus of its own on which nobody owns the Secret
// Service name and nothing can be started for it. The bus connection is made once per process, so this runs
// as a program of its own.
class LumoKeychainUnavailableTest : public QObject {
    Q_OBJECT

    PrivateSessionBus m_bus;
    TemporaryHome m_home;

    const QString m_secret = QStringLiteral("sk-never-on-disk-5f1c");

private Q_SLOTS:
    void initTestCase()
    {
        // Anything the process might write goes somewhere the last test can read it back.
        QVERIFY(QDir().mkpath(m_home.path() + QStringLiteral("/tmp")));
        qputenv("TMPDIR", (m_home.path() + QStringLiteral("/tmp")).toUtf8());
        // No service folders: a name without an owner cannot be activated.
        QVERIFY2(m_bus.start(), "the private session bus did not start");
    }

    void callsFailWithTheKeyringsText()
    {
        const auto store = LumoKeychainCredentialStore();
        const auto failsClearly = [](auto task) {
            const std::optional<LumoKeychainError> error =
                awaitOutcome(std::move(task)).template errorAs<LumoKeychainError>();
            return error && error->status().contains(QStringLiteral("org.freedesktop.secrets"));
        };
        QVERIFY(failsClearly(store.saveCredential(m_secret, LumoCredentialProvider::groq)));
        QVERIFY(failsClearly(store.readCredential(LumoCredentialProvider::groq)));
        QVERIFY(failsClearly(store.saveCredential(QString(), LumoCredentialProvider::groq)));
        QVERIFY(!store.hasCredential(LumoCredentialProvider::groq));
    }

    void nothingIsWrittenInPlainText()
    {
        const auto store = LumoKeychainCredentialStore();
        QVERIFY(awaitOutcome(store.saveCredential(m_secret, LumoCredentialProvider::openAI))
                    .errorAs<LumoKeychainError>());
        // A failed save has not been remembered as a stored key either.
        QVERIFY(!store.hasCredential(LumoCredentialProvider::openAI));
        QDirIterator files(m_home.path(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            QVERIFY(file.open(QIODevice::ReadOnly));
            QVERIFY2(!file.readAll().contains(m_secret.toUtf8()), qPrintable(file.fileName()));
        }
    }
};

QTEST_GUILESS_MAIN(LumoKeychainUnavailableTest)
#include "tst_LumoKeychainUnavailable.moc"
