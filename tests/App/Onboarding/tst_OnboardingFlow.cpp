// The first-run guide over the real application core in a temporary home, with the real keyring (a service of
// its own per test), a desktop of fakes and a loopback model hub: the controls, Skip from every step into the
// dashboard, the key entry against every place a key can come from, and the on-device model download.
#include "Core/AppState.h"
#include "Core/SettingsOperations.h"
#include "Onboarding/OnboardingChoiceCard.h"
#include "Onboarding/OnboardingControls.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/EngineStep.h"
#include "Onboarding/Steps/SetupStep.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "SettingsWindow/Sections/WhisperKitModelSection.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/BorderlessButton.h"
#include "Theme/ProminentButton.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/MainWindow.h"
#include "Windows/WindowRouter.h"

#include "HttpTestServer.h"
#include "RequiredChild.h"
#include "RunningCore.h"
#include "TemporaryHome.h"

#include "Backends/OnDevice/WhisperModelStore.h"
#include "Intelligence/DictationMode.h"
#include "Platform/Keyring.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include <QCryptographicHash>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

namespace {
constexpr int waitMs = 120000; // an event awaited, never a deadline raced
const QString groqKey = QStringLiteral("gsk_onboarding-0123456789");
const QString testModel = QStringLiteral("test-model");

QByteArray storedSettings()
{
    return UserDefaults::standard().data(LumoDefaultsKeys::settings()).value_or(QByteArray());
}

bool completed()
{
    return UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false);
}

const QByteArray& served()
{
    static const QByteArray bytes = [] {
        QByteArray model = QByteArrayLiteral("lmgg");
        model.append(QByteArray(2 * 1024 * 1024, '\x2a'));
        return model;
    }();
    return bytes;
}

// The whole model, in pieces far enough apart that Skip comes before the end.
ScriptedResponse throttled()
{
    ScriptedResponse response{200, {}, served()};
    response.dripBytes = 64 * 1024;
    response.dripIntervalMs = 20;
    return response;
}
} // namespace

Q_DECLARE_METATYPE(OnboardingStep)

class OnboardingFlowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;
    RunningCore m_core;
    std::unique_ptr<HttpTestServer> m_hub;
    std::unique_ptr<WhisperKitModelDownloads> m_downloads;

    // The guide as the main window builds it, shown, with immediate transitions.
    std::unique_ptr<OnboardingView> makeGuide()
    {
        auto view = std::make_unique<OnboardingView>(*m_core, *m_downloads);
        OnboardingSteps::addAll(*view);
        view->setTransitionDuration(0);
        view->resize(860, 620);
        view->show();
        return view;
    }

    void chooseEngine(LumoSpeechBackendChoice engine)
    {
        m_core->updateSettings([engine](LumoAppSettings& settings) { settings.speechBackend = engine; });
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const char* variable : {"GROQ_API_KEY", "OPENAI_API_KEY", "ELEVENLABS_API_KEY"}) {
            qunsetenv(variable);
        }
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_core = startCore(m_service);
        m_hub = std::make_unique<HttpTestServer>();
        WhisperKitModelDownloads::Source source;
        source.models = {testModel};
        source.file = [](const QString& model) -> std::optional<WhisperModelFile> {
            if (model != testModel) {
                return std::nullopt;
            }
            return WhisperModelFile{model,
                                    QStringLiteral("owner/models"),
                                    QStringLiteral("ggml-test.bin"),
                                    QStringLiteral("abc123"),
                                    served().size(),
                                    QCryptographicHash::hash(served(), QCryptographicHash::Sha256).toHex()};
        };
        source.downloadBase = m_home->path() + QStringLiteral("/models");
        source.hubBase = m_hub->baseUrl();
        m_downloads = std::make_unique<WhisperKitModelDownloads>(std::move(source));
    }

    void cleanup()
    {
        m_downloads.reset();
        m_hub.reset();
        m_core.reset();
        for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
            Keyring::remove(m_service, LumoCredentialProviders::account(provider));
        }
        qunsetenv("GROQ_API_KEY");
        m_home.reset();
    }

    void backIsOfferedEverywhereButOnTheWelcome()
    {
        const auto view = makeGuide();
        auto* back = view->controls()->backButton();
        QCOMPARE(view->step(), OnboardingStep::welcome);
        QVERIFY(back->isHidden());
        QVERIFY(view->controls()->skipButton()->isVisible());
        for (const OnboardingStep step :
             {OnboardingStep::permissions, OnboardingStep::engine, OnboardingStep::setup}) {
            view->goTo(step);
            QVERIFY(back->isVisible());
            QVERIFY(view->controls()->skipButton()->isVisible());
        }
        back->click();
        QCOMPARE(view->step(), OnboardingStep::engine);
    }

    // Skip writes the flag and nothing else, and the main window turns into the dashboard at once.
    void skipWritesOnlyTheFlag_data()
    {
        QTest::addColumn<OnboardingStep>("step");
        QTest::newRow("welcome") << OnboardingStep::welcome;
        QTest::newRow("permissions") << OnboardingStep::permissions;
        QTest::newRow("engine") << OnboardingStep::engine;
        QTest::newRow("setup") << OnboardingStep::setup;
    }
    void skipWritesOnlyTheFlag()
    {
        QFETCH(OnboardingStep, step);
        // The dashboard asks for updates as it appears: a loopback feed that has none.
        HttpTestServer feed;
        feed.setDefaultResponse(ScriptedResponse{404, {}, {}});
        LumoUpdateModel updates(feed.baseUrl().resolved(QUrl(QStringLiteral("/feed.json"))),
                                QVersionNumber(1, 0));
        WindowRouter router(*m_core, updates);
        MainWindow window(*m_core, updates, router);
        window.show();
        QVERIFY(!window.showsDashboard());
        QPointer<OnboardingView> guide = window.findChild<OnboardingView*>();
        QVERIFY(guide);
        guide->setTransitionDuration(0);
        guide->goTo(step);
        QCOMPARE(guide->step(), step);
        QCoreApplication::processEvents();

        const QByteArray before = storedSettings();
        QSignalSpy notifications(&NotificationCenter::instance(), &NotificationCenter::posted);
        guide->controls()->skipButton()->click();
        QVERIFY(completed());
        QVERIFY(window.showsDashboard());
        QTRY_VERIFY(guide.isNull());
        QCOMPARE(storedSettings(), before);
        QCOMPARE(notifications.count(), 0);
    }

    void returnPressesThePrimaryOnlyWhenEnabled()
    {
        chooseEngine(LumoSpeechBackendChoice::groqWhisper);
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        auto* field = child<QLineEdit>(*view, QStringLiteral("apiKeyField"));
        QVERIFY(!view->controls()->primaryButton()->isEnabled());
        QTest::keyClick(field, Qt::Key_Return);
        QCOMPARE(view->step(), OnboardingStep::setup);
        QVERIFY(!completed());

        QTest::keyClicks(field, QStringLiteral("  ") + groqKey + QStringLiteral(" "));
        child<QPushButton>(*view, QStringLiteral("saveKeyButton"))->click();
        QCOMPARE(Keyring::read(m_service, LumoCredentialProviders::account(LumoCredentialProvider::groq)),
                 groqKey.toUtf8());
        QVERIFY(view->controls()->primaryButton()->isEnabled());
        QCOMPARE(field->text(), QStringLiteral("  ") + groqKey + QStringLiteral(" "));
        QTest::keyClick(field, Qt::Key_Return);
        QVERIFY(view->step() != OnboardingStep::setup || completed());
        // Esc belongs to the dictation: the guide leaves it alone.
        QTest::keyClick(view.get(), Qt::Key_Escape);
        QVERIFY(view->step() != OnboardingStep::welcome);
    }

    // Where a key can come from, and what the key entry shows for each.
    void keyEntryFollowsWhereTheKeyIs_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<bool>("ready");
        QTest::addColumn<QString>("fieldText");
        QTest::newRow("keyring") << QStringLiteral("keyring") << true << groqKey;
        QTest::newRow("environment") << QStringLiteral("environment") << true << QString();
        QTest::newRow(".env") << QStringLiteral(".env") << true << QString();
        QTest::newRow("none") << QStringLiteral("none") << false << QString();
    }
    void keyEntryFollowsWhereTheKeyIs()
    {
        QFETCH(QString, source);
        if (source == QLatin1String("keyring")) {
            QVERIFY(m_core->saveCredential(groqKey, LumoCredentialProvider::groq));
        } else if (source == QLatin1String("environment")) {
            qputenv("GROQ_API_KEY", groqKey.toUtf8());
        } else if (source == QLatin1String(".env")) {
            m_home->writeFile(QStringLiteral(".lumo/.env"), "GROQ_API_KEY=" + groqKey.toUtf8() + "\n");
        }
        const auto view = makeGuide();
        view->goTo(OnboardingStep::engine);
        auto* engines = static_cast<EngineStep*>(view->page(OnboardingStep::engine));
        engines->card(LumoSpeechBackendChoice::groqWhisper)->click();
        QCOMPARE(m_core->state().settings().speechBackend, LumoSpeechBackendChoice::groqWhisper);
        QCOMPARE(m_core->state().settings().selectedModeID, DictationMode::cleanModeID());
        QFETCH(bool, ready);
        QCOMPARE(engines->card(LumoSpeechBackendChoice::groqWhisper)
                     ->badgeTexts()
                     .contains(QStringLiteral("Key ✓")),
                 ready);

        view->controls()->primaryButton()->click();
        QCOMPARE(view->step(), OnboardingStep::setup);
        QTEST(child<QLineEdit>(*view, QStringLiteral("apiKeyField"))->text(), "fieldText");
        QCOMPARE(child<QWidget>(*view, QStringLiteral("keyPresentMark"))->isVisible(), ready);
        QCOMPARE(child<QWidget>(*view, QStringLiteral("keyHint"))->isVisible(), !ready);
        QCOMPARE(child<QPushButton>(*view, QStringLiteral("saveKeyButton"))->isEnabled(),
                 source == "keyring");
        QCOMPARE(view->controls()->primaryButton()->isEnabled(), ready);
    }

    // The download's end alone makes the step ready: the section writes the model into the guide's draft,
    // which keeps it in the settings.
    void theFinishedDownloadEnablesContinue()
    {
        chooseEngine(LumoSpeechBackendChoice::localWhisperKit);
        m_hub->enqueue(throttled());
        const auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        QVERIFY(!view->controls()->primaryButton()->isEnabled());
        QSignalSpy succeeded(m_downloads.get(), &WhisperKitModelDownloads::succeeded);
        child<WhisperKitModelSection>(*view, QStringLiteral("whisperKitModelSection"))
            ->startDownload(testModel);
        QVERIFY(succeeded.wait(waitMs));
        QVERIFY(view->controls()->primaryButton()->isEnabled());
        QCOMPARE(m_core->state().settings().whisperKitModel, testModel);
    }

    void skipDuringADownloadLeavesTheSettingsAlone()
    {
        chooseEngine(LumoSpeechBackendChoice::localWhisperKit);
        m_hub->enqueue(throttled());
        auto view = makeGuide();
        view->goTo(OnboardingStep::setup);
        QSignalSpy succeeded(m_downloads.get(), &WhisperKitModelDownloads::succeeded);
        child<WhisperKitModelSection>(*view, QStringLiteral("whisperKitModelSection"))
            ->startDownload(testModel);
        QTRY_VERIFY_WITH_TIMEOUT(m_downloads->progress(testModel).value_or(0) > 0, waitMs);

        const QByteArray before = storedSettings();
        QSignalSpy notifications(&NotificationCenter::instance(), &NotificationCenter::posted);
        view->controls()->skipButton()->click();
        QVERIFY(completed());
        QVERIFY(succeeded.wait(waitMs));
        QCOMPARE(storedSettings(), before);
        QCOMPARE(notifications.count(), 0);
        // Also once the guide is gone, as the main window drops it.
        view.reset();
        QVERIFY(m_downloads->isDownloaded(testModel));
        QCOMPARE(storedSettings(), before);
    }
};

QTEST_MAIN(OnboardingFlowTest)
#include "tst_OnboardingFlow.moc"
