#include "AsyncTest.h"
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

    // The store's calls, awaited.
    static void save(const LumoKeychainCredentialStore& keys, const QString& value,
                     LumoCredentialProvider provider)
    {
        const Outcome<void> saved = awaitOutcome(keys.saveCredential(value, provider));
        if (!saved.succeeded()) {
            qFatal("the save failed: %s", qPrintable(saved.errorText()));
        }
    }
    static std::optional<QString> read(const LumoKeychainCredentialStore& keys, const QString& account)
    {
        const Outcome<std::optional<QString>> found = awaitOutcome(keys.readCredential(account));
        return found.value.value_or(QStringLiteral("<the read failed: %1>").arg(found.errorText()));
    }
    static std::optional<QString> read(const LumoKeychainCredentialStore& keys,
                                       LumoCredentialProvider provider)
    {
        return read(keys, LumoCredentialProviders::account(provider));
    }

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
        save(keys, QStringLiteral("gsk_first"), LumoCredentialProvider::groq);
        QCOMPARE(lookedUp(QStringLiteral("groq.api-key")), QByteArray("gsk_first"));
        QCOMPARE(itemCount(QStringLiteral("groq.api-key")), 1);

        save(keys, QStringLiteral("gsk_second"), LumoCredentialProvider::groq);
        QCOMPARE(lookedUp(QStringLiteral("groq.api-key")), QByteArray("gsk_second"));
        QCOMPARE(itemCount(QStringLiteral("groq.api-key")), 1);
        QCOMPARE(read(keys, LumoCredentialProvider::groq), QStringLiteral("gsk_second"));
        // Another provider's account is untouched.
        QCOMPARE(read(keys, LumoCredentialProvider::openAI), std::nullopt);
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
        save(keys, value, LumoCredentialProvider::anthropic);
        QCOMPARE(read(keys, LumoCredentialProvider::anthropic), value);
        QCOMPARE(lookedUp(QStringLiteral("anthropic.api-key")), value.toUtf8());
    }

    void emptySaveDeletes()
    {
        auto keys = store();
        save(keys, QString(), LumoCredentialProvider::gemini);
        QCOMPARE(itemCount(QStringLiteral("gemini.api-key")), 0);

        save(keys, QStringLiteral("AIza-key"), LumoCredentialProvider::gemini);
        save(keys, QString(), LumoCredentialProvider::gemini);
        QCOMPARE(itemCount(QStringLiteral("gemini.api-key")), 0);
        QCOMPARE(read(keys, LumoCredentialProvider::gemini), std::nullopt);
    }

    void deleteTwiceSucceeds()
    {
        auto keys = store();
        save(keys, QStringLiteral("el-key"), LumoCredentialProvider::elevenLabs);
        save(keys, QString(), LumoCredentialProvider::elevenLabs);
        save(keys, QString(), LumoCredentialProvider::elevenLabs);
        QCOMPARE(lookedUp(QStringLiteral("elevenlabs.api-key")), std::nullopt);
        QCOMPARE(read(keys, LumoCredentialProvider::elevenLabs), std::nullopt);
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
        QCOMPARE(read(keys, account), QStringLiteral("sk-local"));
    }

    void dataThatIsNotUtf8CountsAsNoKey()
    {
        int exitCode = -1;
        secretTool({QStringLiteral("store"), QStringLiteral("--label=binary"), QStringLiteral("service"),
                    m_service, QStringLiteral("account"), QStringLiteral("openai.api-key")},
                   QByteArray("\xff\xfe\x80", 3), &exitCode);
        QCOMPARE(exitCode, 0);
        QCOMPARE(read(store(), LumoCredentialProvider::openAI), std::nullopt);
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

    // The orders in which a key's presence went wrong: a read asked before a save or a delete, whose answer
    // (what the keyring held before) is remembered only after it. The later question's answer stays, so a
    // saved key is never shown missing and a deleted key never counted present.
    void aReadAnsweredLateNeverWins_data()
    {
        QTest::addColumn<bool>("storedBefore");
        QTest::addColumn<QString>("saved");
        QTest::newRow("saved while a read was out") << false << QStringLiteral("sk-saved");
        QTest::newRow("deleted while a read was out") << true << QString();
    }
    void aReadAnsweredLateNeverWins()
    {
        QFETCH(bool, storedBefore);
        QFETCH(QString, saved);
        const auto keys = store();
        if (storedBefore) {
            save(keys, QStringLiteral("sk-old"), LumoCredentialProvider::openAI);
        }
        CredentialPresence& presence = CredentialPresence::instance();
        // The read is asked (and numbered) now; its answer comes back later.
        const quint64 read = presence.ask();
        save(keys, saved, LumoCredentialProvider::openAI);
        presence.remember(m_service, QStringLiteral("openai.api-key"), storedBefore, read);
        QCOMPARE(keys.hasCredential(LumoCredentialProvider::openAI), !saved.isEmpty());
    }

    void presenceFollowsSavesAndDeletesOfEveryStore()
    {
        const auto reader = store();
        auto writer = store();
        QVERIFY(!reader.hasCredential(LumoCredentialProvider::openAI));
        save(writer, QStringLiteral("sk-1"), LumoCredentialProvider::openAI);
        QVERIFY(reader.hasCredential(LumoCredentialProvider::openAI));
        save(writer, QString(), LumoCredentialProvider::openAI);
        QVERIFY(!reader.hasCredential(LumoCredentialProvider::openAI));
        save(writer, QStringLiteral("sk-2"), LumoCredentialProvider::openAI);
        save(writer, QString(), LumoCredentialProvider::openAI);
        QVERIFY(!reader.hasCredential(LumoCredentialProvider::openAI));
        // The same account under another service is a different key.
        save(writer, QStringLiteral("sk-3"), LumoCredentialProvider::openAI);
        QVERIFY(!LumoKeychainCredentialStore(m_service + QStringLiteral(".other"))
                     .hasCredential(LumoCredentialProvider::openAI));
    }
};

QTEST_GUILESS_MAIN(LumoKeychainCredentialStoreTest)
#include "tst_LumoKeychainCredentialStore.moc"
