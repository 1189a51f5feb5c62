#include "Settings/CredentialPresence.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoKeychainError.h"
#include "TestWait.h"

#include <QProcess>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

namespace {

// secret-tool talks to the same keyring over the same session bus, so it sees what the store really wrote.
QByteArray secretTool(const QStringList& arguments, const QByteArray& input = {}, int* exitCode = nullptr)
{
    QProcess process;
    process.start(QStringLiteral("secret-tool"), arguments);
    if (!process.waitForStarted(TestWait::limitMs())) {
        qFatal("secret-tool did not start");
    }
    process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(TestWait::limitMs())) {
        qFatal("secret-tool did not finish");
    }
    if (exitCode) {
        *exitCode = process.exitCode();
    }
    return process.readAllStandardOutput() + process.readAllStandardError();
}

} // namespace

class LumoKeychainCredentialStoreTest : public QObject {
    Q_OBJECT

    // A service of its own for each test, so no test sees another's items.
    QString m_service;

    LumoKeychainCredentialStore store() const { return LumoKeychainCredentialStore(m_service); }

    std::optional<QByteArray> lookedUp(const QString& account) const
    {
        int exitCode = 0;
        const QByteArray output = secretTool({QStringLiteral("lookup"), QStringLiteral("service"), m_service,
                                              QStringLiteral("account"), account},
                                             {}, &exitCode);
        return exitCode == 0 ? std::optional(output) : std::nullopt;
    }

    int itemCount(const QString& account) const
    {
        const QByteArray output =
            secretTool({QStringLiteral("search"), QStringLiteral("--all"), QStringLiteral("service"),
                        m_service, QStringLiteral("account"), account});
        return int(output.count("attribute.account = "));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("LUMO_TEST_SERVICES"),
                 "needs the private keyring of scripts/test.sh; never the user's own");
    }

    void init()
    {
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::Id128));
    }

    void accounts_data()
    {
        QTest::addColumn<QString>("account");
        QTest::addColumn<QString>("expected");
        QTest::newRow("elevenLabs") << LumoCredentialProviders::account(LumoCredentialProvider::elevenLabs)
                                    << QStringLiteral("elevenlabs.api-key");
        QTest::newRow("groq") << LumoCredentialProviders::account(LumoCredentialProvider::groq)
                              << QStringLiteral("groq.api-key");
        QTest::newRow("openAI") << LumoCredentialProviders::account(LumoCredentialProvider::openAI)
                                << QStringLiteral("openai.api-key");
        QTest::newRow("anthropic") << LumoCredentialProviders::account(LumoCredentialProvider::anthropic)
                                   << QStringLiteral("anthropic.api-key");
        QTest::newRow("gemini") << LumoCredentialProviders::account(LumoCredentialProvider::gemini)
                                << QStringLiteral("gemini.api-key");
        QTest::newRow("custom endpoint")
            << LumoKeychainCredentialStore::customEndpointAccount(
                   QUuid(QStringLiteral("{0f8fad5b-d9cb-469f-a165-70867728950e}")))
            << QStringLiteral("custom-endpoint.0F8FAD5B-D9CB-469F-A165-70867728950E.api-key");
    }

    void accounts()
    {
        QFETCH(QString, account);
        QFETCH(QString, expected);
        QCOMPARE(account, expected);
    }

    void defaultService()
    {
        QCOMPARE(LumoKeychainCredentialStore().service(), QStringLiteral("dk.tesk.lumo.credentials"));
    }

    void saveCreatesOneItemAndUpdateKeepsIt()
    {
        auto keys = store();
        keys.saveCredential(QStringLiteral("gsk_first"), LumoCredentialProvider::groq);
        QCOMPARE(lookedUp(QStringLiteral("groq.api-key")), QByteArray("gsk_first"));
        QCOMPARE(itemCount(QStringLiteral("groq.api-key")), 1);

        keys.saveCredential(QStringLiteral("gsk_second"), LumoCredentialProvider::groq);
        QCOMPARE(lookedUp(QStringLiteral("groq.api-key")), QByteArray("gsk_second"));
        QCOMPARE(itemCount(QStringLiteral("groq.api-key")), 1);
        QCOMPARE(keys.credential(LumoCredentialProvider::groq), QStringLiteral("gsk_second"));
        // Another provider's account is untouched.
        QCOMPARE(keys.credential(LumoCredentialProvider::openAI), std::nullopt);
    }

    void valueIsStoredUnchanged_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("single space") << QStringLiteral(" ");
        QTest::newRow("surrounding white space") << QStringLiteral("  sk-abc\n");
        QTest::newRow("non-ASCII") << QStringLiteral("nøgle-🔑");
    }

    void valueIsStoredUnchanged()
    {
        QFETCH(QString, value);
        auto keys = store();
        keys.saveCredential(value, LumoCredentialProvider::anthropic);
        QCOMPARE(keys.credential(LumoCredentialProvider::anthropic), value);
        QCOMPARE(lookedUp(QStringLiteral("anthropic.api-key")), value.toUtf8());
    }

    void emptySaveDeletes()
    {
        auto keys = store();
        keys.saveCredential(QString(), LumoCredentialProvider::gemini);
        QCOMPARE(itemCount(QStringLiteral("gemini.api-key")), 0);

        keys.saveCredential(QStringLiteral("AIza-key"), LumoCredentialProvider::gemini);
        keys.saveCredential(QString(), LumoCredentialProvider::gemini);
        QCOMPARE(itemCount(QStringLiteral("gemini.api-key")), 0);
        QCOMPARE(keys.credential(LumoCredentialProvider::gemini), std::nullopt);
    }

    void deleteTwiceSucceeds()
    {
        auto keys = store();
        keys.saveCredential(QStringLiteral("el-key"), LumoCredentialProvider::elevenLabs);
        keys.deleteCredential(LumoCredentialProvider::elevenLabs);
        keys.deleteCredential(LumoCredentialProvider::elevenLabs);
        QCOMPARE(lookedUp(QStringLiteral("elevenlabs.api-key")), std::nullopt);
        QCOMPARE(keys.credential(LumoCredentialProvider::elevenLabs), std::nullopt);
    }

    void itemsMadeElsewhereAreRead()
    {
        const QString account = LumoKeychainCredentialStore::customEndpointAccount(QUuid::createUuid());
        int exitCode = -1;
        secretTool({QStringLiteral("store"), QStringLiteral("--label=made by hand"),
                    QStringLiteral("service"), m_service, QStringLiteral("account"), account},
                   "sk-local", &exitCode);
        QCOMPARE(exitCode, 0);
        const auto keys = store();
        // Presence is learned in the background; whoever draws hears of it.
        QSignalSpy learned(&CredentialPresence::instance(), &CredentialPresence::changed);
        QVERIFY(!keys.hasCredential(account));
        QVERIFY(learned.wait(TestWait::limitMs()));
        QVERIFY(keys.hasCredential(account));
        QCOMPARE(keys.credential(account), QStringLiteral("sk-local"));
    }

    void dataThatIsNotUtf8CountsAsNoKey()
    {
        int exitCode = -1;
        secretTool({QStringLiteral("store"), QStringLiteral("--label=binary"), QStringLiteral("service"),
                    m_service, QStringLiteral("account"), QStringLiteral("openai.api-key")},
                   QByteArray("\xff\xfe\x80", 3), &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(store().credential(LumoCredentialProvider::openAI), std::nullopt);
    }

    // Two questions about one key, the second asked after another program stored it: the first answer comes
    // back first, and what is remembered is still the second's.
    void theLaterQuestionsAnswerStays()
    {
        const QString account = QStringLiteral("openai.api-key");
        QCoro::Task<void> before = CredentialPresence::instance().refresh(m_service, {account});
        int exitCode = -1;
        secretTool({QStringLiteral("store"), QStringLiteral("--label=made by hand"),
                    QStringLiteral("service"), m_service, QStringLiteral("account"), account},
                   "sk-outside", &exitCode);
        QCOMPARE(exitCode, 0);
        QCoro::Task<void> after = CredentialPresence::instance().refresh(m_service, {account});
        QCoro::waitFor(std::move(before));
        QCoro::waitFor(std::move(after));
        QCOMPARE(CredentialPresence::instance().lookup(m_service, account), std::optional(true));
    }

    void presenceFollowsSavesAndDeletesOfEveryStore()
    {
        const auto reader = store();
        auto writer = store();
        QVERIFY(!reader.hasCredential(LumoCredentialProvider::openAI));
        writer.saveCredential(QStringLiteral("sk-1"), LumoCredentialProvider::openAI);
        QVERIFY(reader.hasCredential(LumoCredentialProvider::openAI));
        writer.saveCredential(QString(), LumoCredentialProvider::openAI);
        QVERIFY(!reader.hasCredential(LumoCredentialProvider::openAI));
        writer.saveCredential(QStringLiteral("sk-2"), LumoCredentialProvider::openAI);
        writer.deleteCredential(LumoCredentialProvider::openAI);
        QVERIFY(!reader.hasCredential(LumoCredentialProvider::openAI));
        // The same account under another service is a different key.
        writer.saveCredential(QStringLiteral("sk-3"), LumoCredentialProvider::openAI);
        QVERIFY(!LumoKeychainCredentialStore(m_service + QStringLiteral(".other"))
                     .hasCredential(LumoCredentialProvider::openAI));
    }
};

QTEST_GUILESS_MAIN(LumoKeychainCredentialStoreTest)
#include "tst_LumoKeychainCredentialStore.moc"
