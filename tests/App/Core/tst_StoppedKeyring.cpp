// The application core with a real keyring that stops answering (gnome-keyring held with SIGSTOP): the keys
// of the engine and of the language models are read off the main thread, which goes on while the keyring
// keeps silent, and what cannot be read is said as a keyring that does not answer. The process talks to the
// keyring's session bus of its own once, so this runs as a program of its own.
#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/ModeProcessorFactory.h"
#include "Settings/LumoNotificationNames.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "Backends/GroqWhisperBackend.h"
#include "Backends/Upload/PCM16WAV.h"
#include "HttpTestServer.h"
#include "ProviderMessages.h"
#include "RunningCore.h"
#include "StoppableKeyring.h"
#include "TemporaryHome.h"
#include "TestWait.h"
#include "TidyMode.h"

#include "Platform/Keyring.h"
#include "Platform/KeyringStatus.h"
#include "Platform/NotificationCenter.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {
const QString groqAccount = QStringLiteral("groq.api-key");

QStringList messages(const AppCore& core)
{
    QStringList lines;
    for (const AppDebugLogEntry& entry : core.state().debugLogEntries()) {
        lines.append(entry.message);
    }
    return lines;
}
} // namespace

class StoppedKeyringTest : public QObject {
    Q_OBJECT

    StoppableKeyring m_keyring;
    std::unique_ptr<TemporaryHome> m_home;
    HttpTestServer m_server;
    QString m_service;

    // Lets the keyring go on from the event loop, on the first turn at which `ready` holds: only a main
    // thread that is not waiting for the keyring gets there before the keyring's call gives up.
    void resumeFromTheEventLoopOnce(const std::function<bool()>& ready)
    {
        auto* ticking = new QTimer(this);
        ticking->setInterval(0);
        connect(ticking, &QTimer::timeout, this, [this, ticking, ready] {
            if (ready()) {
                m_keyring.resume();
                ticking->deleteLater();
            }
        });
        ticking->start();
    }

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("GROQ_API_KEY");
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.problem()));
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Whatever an earlier test left: the keyring answers, and the keyring layer knows it does.
        m_keyring.resume();
        QVERIFY(QTest::qWaitFor(
            [] {
                try {
                    Keyring::contains(QStringLiteral("dk.tesk.lumo.probe"), QStringLiteral("probe"));
                } catch (const KeyringError&) {
                }
                return KeyringStatus::instance().state() == KeyringStatus::State::answering;
            },
            TestWait::limitMs()));
    }

    void cleanup()
    {
        m_keyring.resume();
        m_home.reset();
    }

    // A dictation's language model reads its key while the main thread goes on: the keyring, let go on from
    // the event loop, answers the read, and the key it holds reaches the provider.
    void aModelsKeyIsReadOffTheMainThread()
    {
        const LumoKeychainCredentialStore store(m_service);
        Keyring::write(m_service, groqAccount, "gsk-in-the-keyring");
        m_server.enqueue(
            ScriptedResponse::json(200, ProviderMessages::chatBody(QStringLiteral("Tidy text."))));
        const DictationModeProcessor processor =
            ModeProcessorFactory::makeModeProcessor(LumoAppSettings::defaults(), store);

        m_keyring.stop();
        resumeFromTheEventLoopOnce([] { return true; });
        const auto outcome =
            awaitOutcome(processor.process(QStringLiteral("tidy text"), tidyModeWith(LLMProvider::groq())));
        QVERIFY(outcome.succeeded());
        QVERIFY2(outcome.value->usedLLM, qPrintable(outcome.value->llmErrorDescription.value_or(QString())));
        QCOMPARE(outcome.value->text, QStringLiteral("Tidy text."));
        QCOMPARE(m_server.requests().constLast().header("authorization"),
                 QByteArray("Bearer gsk-in-the-keyring"));
    }

    // A keyring that keeps silent until the read gives up: the dictation keeps its transcript and says that
    // the keyring is not answering, not that a key is missing; the main thread went on all along.
    void aSilentKeyringIsSaidForAModelsKey()
    {
        const LumoKeychainCredentialStore store(m_service);
        Keyring::write(m_service, groqAccount, "gsk-in-the-keyring");
        const DictationModeProcessor processor =
            ModeProcessorFactory::makeModeProcessor(LumoAppSettings::defaults(), store);

        m_keyring.stop();
        int turns = 0;
        QTimer ticking;
        ticking.setInterval(0);
        connect(&ticking, &QTimer::timeout, this, [&turns] { ++turns; });
        ticking.start();
        const auto outcome =
            awaitOutcome(processor.process(QStringLiteral("tidy text"), tidyModeWith(LLMProvider::groq())));
        QVERIFY(outcome.succeeded());
        QVERIFY(turns > 0);
        QCOMPARE(*outcome.value,
                 (DictationModeOutcome{QStringLiteral("tidy text"), false,
                                       QStringLiteral("The keyring is not answering, so the API key for LLM "
                                                      "provider 'groq' cannot be read.")}));
    }

    // The keys changed (the settings window saved one): the reload reads the engine's key off the main
    // thread, which goes on meanwhile, and the engine is built with the key the keyring holds now.
    void aConfigurationReadsTheEnginesKeyOffTheMainThread()
    {
        Keyring::write(m_service, groqAccount, "gsk-first");
        const RunningCore core = startCore(m_service, TestWait::limitMs());
        const SharedSpeechToTextBackend engine = core->state().backend();
        QVERIFY(engine);

        Keyring::write(m_service, groqAccount, "gsk-second");
        m_keyring.stop();
        const qsizetype reloads = messages(*core).count(QStringLiteral("Reloading configuration"));
        resumeFromTheEventLoopOnce(
            [&] { return messages(*core).count(QStringLiteral("Reloading configuration")) > reloads; });
        NotificationCenter::instance().post(lumoCredentialsDidChange());
        QVERIFY(QTest::qWaitFor(
            [&] {
                return messages(*core).count(QStringLiteral("Reloading configuration")) > reloads &&
                       !AppCoreInternals::reloader(*core).isReloading();
            },
            TestWait::limitMs()));
        QVERIFY2(core->state().backend() && core->state().backend() != engine,
                 qPrintable(core->state().statusMessage()));

        m_server.enqueue(ScriptedResponse::json(200, ProviderMessages::transcriptBody(QStringLiteral("hi"))));
        const QString audio = m_home->path() + QStringLiteral("/one-second.wav");
        PCM16WAV::write(QByteArray(32000, '\0'), 16000, audio);
        const auto groq = std::dynamic_pointer_cast<const GroqWhisperBackend>(core->state().backend());
        QVERIFY(groq);
        QVERIFY(awaitOutcome(groq->transcribe(QUrl::fromLocalFile(audio), std::nullopt)).succeeded());
        QCOMPARE(m_server.requests().constLast().header("authorization"), QByteArray("Bearer gsk-second"));
    }
};

QTEST_MAIN(StoppedKeyringTest)
#include "tst_StoppedKeyring.moc"
