// A keyring that never answers: the process talks to a session bus of its own, on which a stand-in owns the
// Secret Service's name and takes every call without replying. The bus connection is made once per process,
// so this runs as a program of its own.
#include "Settings/CredentialPresence.h"
#include "Settings/LumoKeychainCredentialStore.h"
#include "Settings/LumoKeychainError.h"

#include "Platform/KeyringStatus.h"

#include "AsyncTest.h"
#include "SilentKeyring.h"
#include "TemporaryHome.h"
#include "TestWait.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {
template <typename T> std::optional<LumoKeychainError> failure(QCoro::Task<T> call)
{
    return awaitOutcome(std::move(call)).template errorAs<LumoKeychainError>();
}

const QString notAnswering = QStringLiteral("The keyring is not answering (no reply within 10 seconds)");
} // namespace

class LumoKeychainNotAnsweringTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SilentKeyring> m_keyring;
    TemporaryHome m_home;

private Q_SLOTS:
    void initTestCase()
    {
        m_keyring = std::make_unique<SilentKeyring>();
        QVERIFY2(m_keyring->start(), qPrintable(m_keyring->problem()));
    }

    // The first call gives up and says so; the keyring then counts as not answering, and later calls fail the
    // same way without waiting again, while the keyring is asked again in the background.
    void callsGiveUpAndSayWhy()
    {
        const auto store = LumoKeychainCredentialStore();
        QSignalSpy status(&KeyringStatus::instance(), &KeyringStatus::changed);
        const std::optional<LumoKeychainError> first =
            failure(store.readCredential(LumoCredentialProvider::groq));
        QVERIFY(first);
        QCOMPARE(first->kind(), KeyringError::Kind::notAnswering);
        QCOMPARE(first->description(), notAnswering);
        QCOMPARE(KeyringStatus::instance().state(), KeyringStatus::State::notAnswering);
        QVERIFY(status.count() > 0 || status.wait(TestWait::limitMs()));

        for (const std::optional<LumoKeychainError>& later :
             {failure(store.saveCredential(QStringLiteral("sk-1"), LumoCredentialProvider::openAI)),
              failure(store.saveCredential(QString(), LumoCredentialProvider::openAI)),
              failure(store.readCredential(QStringLiteral("custom-endpoint.X.api-key")))}) {
            QVERIFY(later);
            QCOMPARE(later->kind(), KeyringError::Kind::notAnswering);
        }
        QVERIFY(QTest::qWaitFor([this] { return m_keyring->callsTaken() > 0; }, TestWait::limitMs()));
    }

    // Whatever draws asks memory: an unknown key is no key, and the answer comes in the background.
    void presenceNeverWaits()
    {
        const auto store = LumoKeychainCredentialStore(QStringLiteral("dk.tesk.lumo.presence.credentials"));
        QSignalSpy learned(&CredentialPresence::instance(), &CredentialPresence::changed);
        QVERIFY(!store.hasCredential(LumoCredentialProvider::anthropic));
        QVERIFY(learned.wait(TestWait::limitMs()));
        QCOMPARE(CredentialPresence::instance().lookup(store.service(), QStringLiteral("anthropic.api-key")),
                 false);
    }
};

QTEST_GUILESS_MAIN(LumoKeychainNotAnsweringTest)
#include "tst_LumoKeychainNotAnswering.moc"
