// The application core and its windows with a real keyring that stops answering (gnome-keyring held with
// SIGSTOP): the keys of the engine and of the language models, the settings window's key rows, the guide's
// key step, the start and the paste keyboard's restore token all ask the keyring off the main thread, which
// goes on while the keyring keeps silent; what cannot be read or saved in time is said as a keyring that
// does not answer, and what is shown follows the keyring once it answers again. The process talks to the
// keyring's session bus of its own once, so this runs as a program of its own.
#include "Core/AppState.h"
#include "Core/ConfigurationReloader.h"
#include "Core/ModeProcessorFactory.h"
#include "LumoMigration.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Settings/CredentialPresence.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/ApiKeyFields.h"
#include "SettingsWindow/SettingsWindow.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "Backends/GroqWhisperBackend.h"
#include "Backends/Upload/PCM16WAV.h"
#include "HttpTestServer.h"
#include "ProviderMessages.h"
#include "RunningCore.h"
#include "StandInPortal.h"
#include "StoppableKeyring.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestWait.h"
#include "TidyMode.h"

#include "Platform/Keyring.h"
#include "Platform/KeyringStatus.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "Platform/Wayland/PortalRemoteDesktopKeyboard.h"
#include "Platform/Wayland/PortalRequest.h"

#include <QDBusConnection>
#include <QDBusPendingCallWatcher>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {
const QString groqAccount = QStringLiteral("groq.api-key");
const QString openAIAccount = QStringLiteral("openai.api-key");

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

    // Lets the keyring go on and waits until the keyring layer knows that it answers.
    bool keyringAnswers()
    {
        m_keyring.resume();
        return QTest::qWaitFor(
            [] {
                try {
                    Keyring::contains(QStringLiteral("dk.tesk.lumo.probe"), QStringLiteral("probe"));
                } catch (const KeyringError&) {
                }
                return KeyringStatus::instance().state() == KeyringStatus::State::answering;
            },
            TestWait::limitMs());
    }

    // The Groq key as the keyring holds it, asked directly (the keyring answers).
    std::optional<QByteArray> stored() const { return Keyring::read(m_service, groqAccount); }

    // The settings window over `core` on the engine page (the Groq row), its keys read.
    std::unique_ptr<SettingsWindow> settingsWindow(AppCore& core)
    {
        SettingsWindow::Options options = SettingsWindow::Options::standard();
        options.app = &core;
        options.keyCheckEndpoints.groqRoot = m_server.baseUrl();
        options.accessibilityCheck = [] { return KeyboardAccess{true, {}, false, {}}; };
        options.applications = std::make_shared<FixedDesktopApplications>();
        auto window = std::make_unique<SettingsWindow>(std::move(options));
        window->show();
        window->setSelectedSection(LumoSettingsSection::engine);
        if (!QTest::qWaitFor(
                [&] {
                    return window->keys().status(LumoCredentialProvider::openAI) ==
                           QStringLiteral("No saved key");
                },
                TestWait::limitMs())) {
            qFatal("the settings window did not read the keys");
        }
        return window;
    }

    // The guide over `core` on its key step, for Groq.
    std::unique_ptr<OnboardingView> guideOnGroqsKeyStep(AppCore& core)
    {
        core.updateSettings(
            [](LumoAppSettings& settings) { settings.speechBackend = LumoSpeechBackendChoice::groqWhisper; });
        auto guide = std::make_unique<OnboardingView>(core, WhisperKitModelDownloads::shared());
        OnboardingSteps::addAll(*guide);
        guide->setTransitionDuration(0);
        guide->show();
        guide->goTo(OnboardingStep::setup);
        return guide;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qunsetenv("GROQ_API_KEY");
        qunsetenv("OPENAI_API_KEY");
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_server.setDefaultResponse(ScriptedResponse::json(200, "{}"));
        QVERIFY2(m_keyring.start(), qPrintable(m_keyring.problem()));
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        // Whatever an earlier test left: the keyring answers, and the keyring layer knows it does.
        QVERIFY(keyringAnswers());
    }

    void cleanup()
    {
        QVERIFY(keyringAnswers());
        for (const QString& account : {groqAccount, openAIAccount}) {
            Keyring::remove(m_service, account);
            Keyring::remove(LumoKeychainCredentialStore::defaultService(), account);
            Keyring::remove(QStringLiteral("dk.tesk.murel.credentials"), account);
        }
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

    // The settings window's key rows with the keyring stopped: reading (the window shown again), saving and
    // removing a key return at once and say what they are waiting for; the main thread goes on (the keyring
    // is let go on from the event loop), and each row then shows what the keyring did.
    void theKeyRowsNeverWaitForTheKeyring_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("waiting");
        QTest::addColumn<QString>("done");
        QTest::addColumn<QByteArray>("kept");
        QTest::newRow("read") << "read"
                              << "Reading the keyring …"
                              << "Saved in the keyring" << QByteArray("gsk-stored");
        QTest::newRow("save") << "save"
                              << "Saving in the keyring …"
                              << "Saved — checking key …" << QByteArray("gsk-typed");
        QTest::newRow("remove") << "remove"
                                << "Removing from the keyring …"
                                << "Removed" << QByteArray();
    }
    void theKeyRowsNeverWaitForTheKeyring()
    {
        QFETCH(QString, action);
        QFETCH(QString, waiting);
        QFETCH(QString, done);
        QFETCH(QByteArray, kept);
        Keyring::write(m_service, groqAccount, "gsk-stored");
        const RunningCore core = startCore(m_service, TestWait::limitMs());
        const std::unique_ptr<SettingsWindow> window = settingsWindow(*core);
        ApiKeyFields& keys = window->keys();
        QStringList statuses;
        connect(&keys, &ApiKeyFields::statusChanged, this, [&](LumoCredentialProvider provider) {
            if (provider == LumoCredentialProvider::groq) {
                statuses.append(keys.status(provider).value_or(QString()));
            }
        });

        m_keyring.stop();
        if (action == QLatin1String("read")) {
            window->hide();
            window->show();
        } else if (action == QLatin1String("save")) {
            keys.setKeyText(LumoCredentialProvider::groq, QStringLiteral("gsk-typed"));
            window->findChild<QPushButton*>(QStringLiteral("saveKeyButton.groq"))->click();
        } else {
            window->findChild<QPushButton*>(QStringLiteral("removeKeyButton.groq"))->click();
        }
        QCOMPARE(keys.status(LumoCredentialProvider::groq), waiting);
        resumeFromTheEventLoopOnce([] { return true; });
        QVERIFY(QTest::qWaitFor([&] { return statuses.contains(done); }, TestWait::limitMs()));
        QVERIFY2(!statuses.contains(QStringLiteral("Keyring not answering")),
                 qPrintable(statuses.join(u'|')));
        QCOMPARE(stored().value_or(QByteArray()), kept);
        QCOMPARE(keys.keyText(LumoCredentialProvider::groq), QString::fromUtf8(kept));
    }

    // A save the keyring does not answer in time: the row and the last error say that the keyring did not
    // answer and that it may still save the key. Once it answers again, the open window reads every key
    // again and shows what the keyring holds, and a key typed in another row and not saved stays there.
    void anOpenWindowFollowsTheKeyringWhenItAnswersAgain()
    {
        const RunningCore core = startCore(m_service, TestWait::limitMs());
        const std::unique_ptr<SettingsWindow> window = settingsWindow(*core);
        ApiKeyFields& keys = window->keys();
        keys.setKeyText(LumoCredentialProvider::openAI, QStringLiteral("sk-typed-not-saved"));

        m_keyring.stop();
        keys.setKeyText(LumoCredentialProvider::groq, QStringLiteral("gsk-while-stopped"));
        window->findChild<QPushButton*>(QStringLiteral("saveKeyButton.groq"))->click();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return keys.status(LumoCredentialProvider::groq) ==
                       QStringLiteral("Keyring not answering — the key may still be saved");
            },
            TestWait::limitMs()));
        QCOMPARE(core->state().lastError().value_or(QString()),
                 QStringLiteral("The keyring did not answer in time. It may still save the API key once it "
                                "answers; Lumo then reads the key again."));
        QCOMPARE(keys.keyText(LumoCredentialProvider::groq), QStringLiteral("gsk-while-stopped"));

        bool readAgain = false;
        connect(&keys, &ApiKeyFields::statusChanged, this, [&](LumoCredentialProvider provider) {
            readAgain = readAgain || keys.status(provider) == QStringLiteral("Reading the keyring …");
        });
        m_keyring.resume();
        // Read again, one key after the other: the last one's answer is in once every row says what it found.
        const auto found = [&keys](LumoCredentialProvider provider) {
            const std::optional<QString> status = keys.status(provider);
            return status == QStringLiteral("Saved in the keyring") ||
                   status == QStringLiteral("No saved key");
        };
        QVERIFY(QTest::qWaitFor(
            [&] {
                const QList<LumoCredentialProvider>& all = LumoCredentialProviders::all();
                return readAgain && std::all_of(all.cbegin(), all.cend(), found);
            },
            TestWait::limitMs()));
        // What the row says is what the keyring holds, whichever way the late save went.
        const std::optional<QByteArray> held = stored();
        QCOMPARE(keys.status(LumoCredentialProvider::groq),
                 held ? QStringLiteral("Saved in the keyring") : QStringLiteral("No saved key"));
        QCOMPARE(keys.keyText(LumoCredentialProvider::groq).toUtf8(),
                 held.value_or(QByteArray("gsk-while-stopped")));
        QCOMPARE(keys.keyText(LumoCredentialProvider::openAI), QStringLiteral("sk-typed-not-saved"));
        QCOMPARE(keys.status(LumoCredentialProvider::openAI), QStringLiteral("No saved key"));
    }

    // The guide's key step with the keyring stopped: Save returns at once and says so, the main thread goes
    // on, and the key is stored and checked once the keyring answers.
    void theGuidesKeyStepNeverWaitsForTheKeyring()
    {
        const RunningCore core = startCore(m_service, TestWait::limitMs());
        const std::unique_ptr<OnboardingView> shown = guideOnGroqsKeyStep(*core);
        OnboardingView& guide = *shown;
        auto* field = guide.findChild<QLineEdit*>(QStringLiteral("apiKeyField"));
        auto* status = guide.findChild<QLabel*>(QStringLiteral("keyCheckStatus"));
        QVERIFY(field && status);
        QVERIFY(QTest::qWaitFor([&] { return status->isHidden(); }, TestWait::limitMs()));

        m_keyring.stop();
        QTest::keyClicks(field, QStringLiteral("gsk-guide"));
        guide.findChild<QPushButton*>(QStringLiteral("saveKeyButton"))->click();
        QCOMPARE(status->text(), QStringLiteral("Saving in the keyring …"));
        resumeFromTheEventLoopOnce([] { return true; });
        QVERIFY(QTest::qWaitFor([&] { return status->text() == QStringLiteral("Key ✓ — works"); },
                                TestWait::limitMs()));
        QCOMPARE(stored(), QByteArray("gsk-guide"));
    }

    // A key saved over the one there while the keyring is stopped, then another saved over it: the first
    // one's save, answered while the second one is being checked, does not take the second one's place. The
    // second one is stored once its check is answered, and its check is what the step says.
    void aLateSaveGivesWayToTheKeySavedAfterIt()
    {
        Keyring::write(m_service, groqAccount, "gsk-old");
        const RunningCore core = startCore(m_service, TestWait::limitMs());
        const std::unique_ptr<OnboardingView> shown = guideOnGroqsKeyStep(*core);
        OnboardingView& guide = *shown;
        auto* field = guide.findChild<QLineEdit*>(QStringLiteral("apiKeyField"));
        auto* status = guide.findChild<QLabel*>(QStringLiteral("keyCheckStatus"));
        auto* save = guide.findChild<QPushButton*>(QStringLiteral("saveKeyButton"));
        QVERIFY(field && status && save);
        QVERIFY(
            QTest::qWaitFor([&] { return status->isHidden() && field->text() == QStringLiteral("gsk-old"); },
                            TestWait::limitMs()));
        const auto typeAndSave = [&](const QString& key) {
            field->selectAll();
            QTest::keyClicks(field, key);
            save->click();
        };

        m_keyring.stop();
        typeAndSave(QStringLiteral("gsk-first"));
        // Checked, and now waiting for the keyring.
        QVERIFY(QTest::qWaitFor([&] { return status->text() == QStringLiteral("Saving in the keyring …"); },
                                TestWait::limitMs()));
        ScriptedResponse held = ScriptedResponse::json(200, "{}");
        held.held = true;
        m_server.enqueue(held);
        const qsizetype checks = m_server.requests().size();
        typeAndSave(QStringLiteral("gsk-second"));
        QVERIFY(m_server.waitForRequests(int(checks) + 1));

        // A question asked after the first save is answered after it, and its answer handed over after it.
        m_keyring.resume();
        QVERIFY(
            awaitOutcome(LumoKeychainCredentialStore(m_service).readCredential(LumoCredentialProvider::groq))
                .succeeded());
        m_server.releaseHeld();
        QVERIFY(QTest::qWaitFor([&] { return status->text() == QStringLiteral("Key ✓ — works"); },
                                TestWait::limitMs()));
        QCOMPARE(stored(), QByteArray("gsk-second"));
        QCOMPARE(field->text(), QStringLiteral("gsk-second"));
    }

    // Nothing of the start waits for a keyring that is stopped before it: the former product's keys are
    // copied off the main thread (let go on from the event loop once the core is built), and the engine is
    // set up with the copied key.
    void theStartNeverWaitsForTheKeyring()
    {
        const QString formerService = QStringLiteral("dk.tesk.murel.credentials");
        Keyring::write(formerService, groqAccount, "gsk-former");
        Keyring::remove(LumoKeychainCredentialStore::defaultService(), groqAccount);

        m_keyring.stop();
        QCoro::Task<void> migration = LumoMigration::runIfNeeded();
        RunningCore core(new AppCore(TestDesktop().make(), AppCoreOptions{}));
        QVERIFY(messages(*core).constLast().startsWith(QStringLiteral("App started. ")));
        resumeFromTheEventLoopOnce([] { return true; });
        core->start();
        QVERIFY(QTest::qWaitFor(
            [&] {
                return messages(*core).contains(QStringLiteral(
                    "Groq Whisper backend ready. API key source resolved without exposing key."));
            },
            TestWait::limitMs()));
        QCOMPARE(Keyring::read(LumoKeychainCredentialStore::defaultService(), groqAccount),
                 QByteArray("gsk-former"));
        QVERIFY(awaitOutcome(std::move(migration)).succeeded());
        QCOMPARE(UserDefaults::standard().boolean(LumoDefaultsKeys::formerProductMigrated()), true);
    }

    // Questions about a key asked while the keyring is stopped are answered in the order they were asked,
    // and what is remembered of the key is the last one's: a read asked before a save finds no key and the
    // key counts as present; a read asked after a delete finds none.
    void keyQuestionsAreAnsweredInTheOrderAsked_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<bool>("readFirst");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("readFinds");
        QTest::newRow("a read, then a save") << QString() << true << "sk-saved" << QString();
        QTest::newRow("a read, then a delete") << "sk-old" << true << QString() << "sk-old";
        QTest::newRow("a save, then a read") << QString() << false << "sk-saved"
                                             << "sk-saved";
        QTest::newRow("a delete, then a read") << "sk-old" << false << QString() << QString();
    }
    void keyQuestionsAreAnsweredInTheOrderAsked()
    {
        QFETCH(QString, before);
        QFETCH(bool, readFirst);
        QFETCH(QString, saved);
        QFETCH(QString, readFinds);
        const LumoKeychainCredentialStore store(m_service);
        if (!before.isEmpty()) {
            QVERIFY(awaitOutcome(store.saveCredential(before, LumoCredentialProvider::openAI)).succeeded());
        }
        m_keyring.stop();
        std::optional<QCoro::Task<std::optional<QString>>> read;
        if (readFirst) {
            read = store.readCredential(LumoCredentialProvider::openAI);
        }
        QCoro::Task<void> save = store.saveCredential(saved, LumoCredentialProvider::openAI);
        if (!readFirst) {
            read = store.readCredential(LumoCredentialProvider::openAI);
        }
        resumeFromTheEventLoopOnce([] { return true; });
        QVERIFY(awaitOutcome(std::move(save)).succeeded());
        const auto found = awaitOutcome(std::move(*read));
        QVERIFY2(found.succeeded(), qPrintable(found.errorText()));
        QCOMPARE(found.value->value_or(QString()), readFinds);
        QCOMPARE(CredentialPresence::instance().lookup(m_service, openAIAccount),
                 std::optional(!saved.isEmpty()));
    }
    // The paste keyboard of a desktop without a virtual keyboard starts with the application and reads its
    // restore token off the main thread. The keyring is let go on once a question sent to the portal after
    // the session was made has its answer, which comes after the portal's answer to the session: only a
    // main thread that did not wait for the keyring on the way gets there before the keyring's call gives
    // up, and the kept token then reaches the portal, so the desktop does not ask the user again.
    void thePasteKeyboardNeverWaitsForTheKeyring()
    {
        Keyring::write(PortalRemoteDesktopKeyboard::tokenService, PortalRemoteDesktopKeyboard::tokenAccount,
                       "token-kept");
        StandInPortal portal;
        QVERIFY(portal.isReady());
        PortalRemoteDesktopKeyboard keyboard;

        m_keyring.stop();
        QCoro::Task<void> started = keyboard.start();
        QVERIFY(portal.waitForCall(QStringLiteral("org.freedesktop.portal.RemoteDesktop.CreateSession")));
        QDBusPendingCallWatcher after(QDBusConnection::sessionBus().asyncCall(QDBusMessage::createMethodCall(
            PortalRequest::service, PortalRequest::path, QStringLiteral("org.freedesktop.DBus.Peer"),
            QStringLiteral("Ping"))));
        connect(&after, &QDBusPendingCallWatcher::finished, this, [this] { m_keyring.resume(); });
        const Outcome<void> outcome = awaitOutcome(std::move(started));
        QVERIFY2(outcome.succeeded(), qPrintable(outcome.errorText()));
        const std::optional<QJsonObject> select =
            portal.waitForCall(QStringLiteral("org.freedesktop.portal.RemoteDesktop.SelectDevices"));
        QVERIFY(select);
        QCOMPARE(select->value(QStringLiteral("arguments"))
                     .toArray()
                     .last()
                     .toObject()
                     .value(QStringLiteral("restore_token"))
                     .toString(),
                 QStringLiteral("token-kept"));
    }
};

QTEST_MAIN(StoppedKeyringTest)
#include "tst_StoppedKeyring.moc"
