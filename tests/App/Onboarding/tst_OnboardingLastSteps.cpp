// The guide's last four steps on their own, over a real application core (with a desktop of fakes) and the
// guide's own view state: the mode cards store the mode, the language-model step writes the model fields back
// through the guide's draft, the recap names what is stored, and the test dictation counts a new last
// transcript of the application.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/SettingsOperations.h"
#include "LinuxWording.h"
#include "Onboarding/OnboardingChoiceCard.h"
#include "Onboarding/OnboardingControls.h"
#include "Onboarding/OnboardingDraft.h"
#include "Onboarding/OnboardingStepHeader.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/AIStep.h"
#include "Onboarding/Steps/CleanupModelRules.h"
#include "Onboarding/Steps/EngineStep.h"
#include "Onboarding/Steps/ModeExampleView.h"
#include "Onboarding/Steps/ModeStep.h"
#include "Onboarding/Steps/ReadyStep.h"
#include "Onboarding/Steps/TryItField.h"
#include "Onboarding/Steps/TryItStep.h"
#include "Onboarding/Steps/WelcomeStep.h"
#include "Settings/FullyLocalChain.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "Settings/LumoSettingsStore.h"
#include "SettingsWindow/Sections/LLMSelectionPicker.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/KeyCapView.h"
#include "Theme/ProminentButton.h"

#include "Intelligence/DictationMode.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"

#include "AppCoreInternals.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestWait.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <iterator>

using namespace Qt::StringLiterals;

Q_DECLARE_METATYPE(LumoSpeechBackendChoice)
Q_DECLARE_METATYPE(std::optional<bool>)
Q_DECLARE_METATYPE(std::optional<LLMSelection>)
Q_DECLARE_METATYPE(CleanupModelRules::Surroundings)
Q_DECLARE_METATYPE(OnboardingStep)
Q_DECLARE_METATYPE(KeyboardAccess)

namespace {
const QStringList keyVariables{u"ELEVENLABS_API_KEY"_s, u"GROQ_API_KEY"_s, u"OPENAI_API_KEY"_s,
                               u"ANTHROPIC_API_KEY"_s, u"GEMINI_API_KEY"_s};

int settingsAnnouncements(const QSignalSpy& posted)
{
    return int(std::ranges::count_if(posted, [](const QList<QVariant>& arguments) {
        return arguments.constFirst().toString() == lumoSettingsDidChange();
    }));
}

CleanupModelRules::Surroundings surroundings(QList<LumoCLITool> tools, QList<LumoCredentialProvider> keys,
                                             std::optional<bool> ollama, QList<CustomLLMEndpoint> endpoints)
{
    return {std::move(tools), [keys](LumoCredentialProvider provider) { return keys.contains(provider); },
            ollama, std::move(endpoints)};
}

const CustomLLMEndpoint networkEndpoint{QUuid::createUuid(), u"DGX"_s, u"http://dgx.local:11434/v1"_s, false};
const CustomLLMEndpoint loopbackEndpoint{QUuid::createUuid(), u"Here"_s, u"http://127.0.0.1:8080/v1"_s,
                                         false};
} // namespace

class OnboardingLastStepsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AppCore> m_core;
    // The trigger the desktop's shortcut service assigned; empty: Lumo listens to its own key.
    QString m_assignedTrigger;
    // The desktop's whole answer, where a test gives one; else the key is granted with that trigger.
    std::optional<KeyboardAccess> m_desktopAccess;
    std::unique_ptr<WhisperKitModelDownloads> m_downloads;
    std::unique_ptr<OnboardingViewState> m_viewState;

    AppState& state() const { return AppCoreInternals::state(*m_core); }

    // The guide with only the last four steps: the frame passes over the steps without a page, so the
    // permissions and the engine setup (which need the desktop and a key) do not hold it up here.
    static void addLastSteps(OnboardingView& view)
    {
        OnboardingViewState& viewState = view.viewState();
        view.setPage(OnboardingStep::mode, new ModeStep(viewState));
        view.setPage(OnboardingStep::ai, new AIStep(viewState));
        view.setPage(OnboardingStep::ready, new ReadyStep(viewState));
        view.setPage(OnboardingStep::tryIt, new TryItStep(viewState));
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& variable : keyVariables) {
            qunsetenv(variable.toLatin1().constData());
        }
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_assignedTrigger.clear();
        m_desktopAccess.reset();
        DesktopServices desktop = TestDesktop().make();
        desktop.keyboardAccess = [this] {
            return m_desktopAccess.value_or(KeyboardAccess{true, {}, false, m_assignedTrigger});
        };
        m_core = std::make_unique<AppCore>(
            std::move(desktop), AppCoreOptions{u"dk.tesk.lumo.test-onboarding-last.credentials"_s});
        m_downloads =
            std::make_unique<WhisperKitModelDownloads>(WhisperKitModelDownloads::Source::standard());
        m_viewState = std::make_unique<OnboardingViewState>(*m_core, *m_downloads);
        m_viewState->synchronise();
    }

    void cleanup()
    {
        m_viewState.reset();
        m_downloads.reset();
        m_core.reset();
        m_home.reset();
    }

    // A click stores the mode at once and announces it (again when the card was already chosen); the
    // chosen card alone unfolds its example, and the guide's draft is left alone.
    void modeCardStoresTheMode_data()
    {
        QTest::addColumn<QString>("card");
        QTest::addColumn<QUuid>("mode");
        QTest::addColumn<bool>("hasExample");
        QTest::newRow("raw") << u"raw"_s << DictationMode::rawModeID() << false;
        QTest::newRow("clean") << u"clean"_s << DictationMode::cleanModeID() << true;
        QTest::newRow("professional") << u"professional"_s << DictationMode::professionalModeID() << true;
        QTest::newRow("vibeCode") << u"vibeCode"_s << DictationMode::vibeCodeModeID() << true;
        QTest::newRow("askAI") << u"askAI"_s << DictationMode::askAIModeID() << false;
    }

    void modeCardStoresTheMode()
    {
        QFETCH(QString, card);
        QFETCH(QUuid, mode);
        QFETCH(bool, hasExample);
        ModeStep step(*m_viewState);
        const LumoSettingsDraft draftBefore = m_viewState->draft().draft();
        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        auto* row = step.findChild<OnboardingChoiceCard*>(u"modeRow."_s + card);
        QVERIFY(row);

        QTest::mouseClick(row, Qt::LeftButton);
        QTest::mouseClick(row, Qt::LeftButton);

        QCOMPARE(m_viewState->selectedModeID(), mode);
        QCOMPARE(state().settings().selectedModeID, mode);
        QCOMPARE(LumoSettingsStore().load().selectedModeID, mode);
        QCOMPARE(settingsAnnouncements(posted), 2);
        QCOMPARE(m_viewState->draft().draft(), draftBefore);
        for (const QUuid& id : ModeStep::builtInModeOrder()) {
            QCOMPARE(step.row(id)->isSelected(), id == mode);
            QCOMPARE(step.row(id)->extraContent() != nullptr, id == mode && hasExample);
        }
        QCOMPARE(step.row(DictationMode::rawModeID())->badgeTexts().contains(u"Offline"_s), true);
    }

    void recommendedMode_data()
    {
        QTest::addColumn<LumoSpeechBackendChoice>("engine");
        QTest::addColumn<std::optional<bool>>("ollamaReachable");
        QTest::addColumn<QUuid>("recommended");
        const std::optional<bool> unknown;
        QTest::newRow("Groq") << LumoSpeechBackendChoice::groqWhisper << unknown
                              << DictationMode::cleanModeID();
        QTest::newRow("OpenAI, Ollama down") << LumoSpeechBackendChoice::openAIGPT4OTranscribe
                                             << std::optional(false) << DictationMode::cleanModeID();
        QTest::newRow("local, before the first probe")
            << LumoSpeechBackendChoice::localWhisperKit << unknown << DictationMode::rawModeID();
        QTest::newRow("local, Ollama answers")
            << LumoSpeechBackendChoice::localZizive << std::optional(true) << DictationMode::cleanModeID();
        QTest::newRow("ElevenLabs, Ollama down") << LumoSpeechBackendChoice::elevenLabsScribe
                                                 << std::optional(false) << DictationMode::rawModeID();
    }

    // The recommendation follows the engine and the live Ollama probe.
    void recommendedMode()
    {
        QFETCH(LumoSpeechBackendChoice, engine);
        QFETCH(std::optional<bool>, ollamaReachable);
        QFETCH(QUuid, recommended);
        ModeStep step(*m_viewState);
        m_viewState->setSelectedEngine(engine);
        state().setOllamaReachable(ollamaReachable);
        for (const QUuid& id : ModeStep::builtInModeOrder()) {
            QCOMPARE(step.row(id)->badgeTexts().contains(u"Recommended"_s), id == recommended);
        }
    }

    // The picker and the endpoints section edit only the guide's draft; the draft keeps the three model
    // fields in the stored settings, each edit at once.
    void languageModelStepWritesTheModelFieldsBack()
    {
        AIStep step(*m_viewState);
        step.entered();
        QComboBox* provider = step.picker()->providerPicker();
        const int ollamaRow = provider->findText(u"Ollama (local)"_s);
        QVERIFY(ollamaRow >= 0);
        QVERIFY(provider->findText(u"OpenAI"_s) < 0);

        provider->setCurrentIndex(ollamaRow);
        Q_EMIT provider->activated(ollamaRow);
        const LLMSelection ollama{LLMProvider::ollama(), u"gemma3"_s};
        QCOMPARE(state().settings().defaultLLM, std::optional(ollama));
        QCOMPARE(LumoSettingsStore().load().defaultLLM, std::optional(ollama));

        QTest::mouseClick(step.moreOptionsButton(), Qt::LeftButton);
        QVERIFY(step.moreOptionsExpanded());
        QVERIFY(provider->findText(u"OpenAI"_s) >= 0);
        QTest::mouseClick(step.findChild<QPushButton*>(u"addEndpointButton"_s), Qt::LeftButton);
        QTest::keyClicks(step.findChild<QLineEdit*>(u"endpointNameField"_s), u"Spark"_s);
        QTest::keyClicks(step.findChild<QLineEdit*>(u"endpointURLField"_s), u"http://spark.local:11434/v1"_s);
        QTest::mouseClick(step.findChild<QPushButton*>(u"endpointAddButton"_s), Qt::LeftButton);
        QCOMPARE(state().settings().customEndpoints.size(), 1);
        QCOMPARE(LumoSettingsStore().load().customEndpoints, m_viewState->draft().draft().customEndpoints);

        QVERIFY(
            m_viewState->draft().edit([](LumoSettingsDraft& draft) { draft.whisperKitModel = u"small"_s; }));
        QCOMPARE(LumoSettingsStore().load().whisperKitModel, u"small"_s);
    }

    // A model outside the short list opens the full list as the step comes on screen, and it stays open.
    void gatedModelOpensTheFullList()
    {
        m_viewState->draft().edit([](LumoSettingsDraft& draft) {
            draft.defaultLLM = LLMSelection{LLMProvider::openAI(), u"gpt-4o-mini"_s};
        });
        AIStep step(*m_viewState);
        QVERIFY(!step.moreOptionsExpanded());
        step.entered();
        QVERIFY(step.moreOptionsExpanded());
        QVERIFY(!step.findChild<QWidget*>(u"customEndpointsSection"_s)->isHidden());
        QCOMPARE(step.noteText(), u"Add a OpenAI key to use this — or pick Skip."_s);
        QVERIFY(!step.isReady());
    }

    void aiReady_data()
    {
        QTest::addColumn<std::optional<LLMSelection>>("selection");
        QTest::addColumn<CleanupModelRules::Surroundings>("surroundings");
        QTest::addColumn<bool>("ready");
        const QUuid endpoint = QUuid::createUuid();
        const CustomLLMEndpoint spark{endpoint, u"Spark"_s, u"http://spark.local/v1"_s, false};
        const auto nothing = surroundings({}, {}, std::nullopt, {});
        QTest::newRow("no model") << std::optional<LLMSelection>() << nothing << true;
        QTest::newRow("Groq without a key")
            << std::optional(LLMSelection{LLMProvider::groq(), u"m"_s}) << nothing << false;
        QTest::newRow("Groq with a key")
            << std::optional(LLMSelection{LLMProvider::groq(), u"m"_s})
            << surroundings({}, {LumoCredentialProvider::groq}, std::nullopt, {}) << true;
        QTest::newRow("Ollama before the probe")
            << std::optional(LLMSelection{LLMProvider::ollama(), u"gemma3"_s}) << nothing << true;
        QTest::newRow("Ollama unreachable") << std::optional(LLMSelection{LLMProvider::ollama(), u"gemma3"_s})
                                            << surroundings({}, {}, false, {}) << false;
        QTest::newRow("claude not installed")
            << std::optional(LLMSelection{LLMProvider::claudeCLI(u"haiku"_s), u"haiku"_s}) << nothing
            << false;
        QTest::newRow("claude installed")
            << std::optional(LLMSelection{LLMProvider::claudeCLI(u"haiku"_s), u"haiku"_s})
            << surroundings({LumoCLITool::claude}, {}, std::nullopt, {}) << true;
        QTest::newRow("endpoint present")
            << std::optional(LLMSelection{LLMProvider::custom(endpoint), u"m"_s})
            << surroundings({}, {}, std::nullopt, {spark}) << true;
        QTest::newRow("endpoint gone")
            << std::optional(LLMSelection{LLMProvider::custom(endpoint), u"m"_s}) << nothing << false;
    }

    void aiReady()
    {
        QFETCH(std::optional<LLMSelection>, selection);
        QFETCH(CleanupModelRules::Surroundings, surroundings);
        QFETCH(bool, ready);
        QCOMPARE(CleanupModelRules::aiReady(selection, surroundings), ready);
    }

    // The same rule as the privacy page's badge: a command-line tool sends the text to its vendor, and an
    // endpoint counts only on the loopback interface.
    void isFullyLocal_data()
    {
        QTest::addColumn<LumoSpeechBackendChoice>("engine");
        QTest::addColumn<QUuid>("mode");
        QTest::addColumn<std::optional<LLMSelection>>("model");
        QTest::addColumn<bool>("fullyLocal");
        const auto groq = std::optional(LLMSelection{LLMProvider::groq(), u"m"_s});
        const auto local = LumoSpeechBackendChoice::localWhisperKit;
        QTest::newRow("local, Raw, Groq") << local << DictationMode::rawModeID() << groq << true;
        QTest::newRow("local, Clean, Groq") << local << DictationMode::cleanModeID() << groq << false;
        QTest::newRow("local, Clean, no model")
            << local << DictationMode::cleanModeID() << std::optional<LLMSelection>() << true;
        QTest::newRow("local, Clean, Ollama")
            << local << DictationMode::cleanModeID()
            << std::optional(LLMSelection{LLMProvider::ollama(), u"gemma3"_s}) << true;
        QTest::newRow("local, Clean, codex")
            << local << DictationMode::cleanModeID()
            << std::optional(LLMSelection{LLMProvider::codexCLI(QString()), u"gpt-5.5"_s}) << false;
        QTest::newRow("local, Clean, claude")
            << local << DictationMode::cleanModeID()
            << std::optional(LLMSelection{LLMProvider::claudeCLI(u"haiku"_s), u"haiku"_s}) << false;
        QTest::newRow("local, Clean, endpoint on the network")
            << local << DictationMode::cleanModeID()
            << std::optional(LLMSelection{LLMProvider::custom(networkEndpoint.id), u"m"_s}) << false;
        QTest::newRow("local, Clean, endpoint on this computer")
            << local << DictationMode::cleanModeID()
            << std::optional(LLMSelection{LLMProvider::custom(loopbackEndpoint.id), u"m"_s}) << true;
        QTest::newRow("local, Clean, endpoint gone")
            << local << DictationMode::cleanModeID()
            << std::optional(LLMSelection{LLMProvider::custom(QUuid::createUuid()), u"m"_s}) << false;
        QTest::newRow("cloud, Raw") << LumoSpeechBackendChoice::groqWhisper << DictationMode::rawModeID()
                                    << std::optional<LLMSelection>() << false;
    }

    void isFullyLocal()
    {
        QFETCH(LumoSpeechBackendChoice, engine);
        QFETCH(QUuid, mode);
        QFETCH(std::optional<LLMSelection>, model);
        QFETCH(bool, fullyLocal);
        const QList<CustomLLMEndpoint> endpoints{networkEndpoint, loopbackEndpoint};
        QCOMPARE(CleanupModelRules::isFullyLocal(engine, mode, model, endpoints), fullyLocal);
        // The privacy page says the same of the record these choices make, where its rule applies (a model
        // is set and the mode uses it).
        if (model && mode != DictationMode::rawModeID()) {
            LumoSettingsValues settings = LumoAppSettings::defaults();
            settings.speechBackend = engine;
            settings.defaultLLM = model;
            settings.customEndpoints = endpoints;
            for (DictationMode& each : settings.modes) {
                each.llm.reset();
            }
            QCOMPARE(FullyLocalChain::holds(settings), fullyLocal);
        }
    }

    // The note under the picker and the section's footer, as the step shows them.
    void languageModelStepTexts_data()
    {
        QTest::addColumn<std::optional<LLMSelection>>("model");
        QTest::addColumn<std::optional<bool>>("ollamaReachable");
        QTest::addColumn<QString>("note");
        QTest::addColumn<QString>("footer");
        const QString groqFirst =
            u"Groq is free and fast. Or run Ollama on this computer or your network to stay fully private."_s;
        QTest::newRow("no model") << std::optional<LLMSelection>() << std::optional<bool>() << QString()
                                  << groqFirst;
        QTest::newRow("Groq without a key")
            << std::optional(LLMSelection{LLMProvider::groq(), u"m"_s}) << std::optional(false)
            << u"Add a Groq key to use this — or pick Skip."_s << groqFirst;
        QTest::newRow("Ollama reachable")
            << std::optional(LLMSelection{LLMProvider::ollama(), u"gemma3"_s}) << std::optional(true)
            << u"On this computer or your network — e.g. your DGX. Nothing goes to the cloud."_s
            << u"Ollama is reachable — recommended for a fully private setup. Groq is free if you'd rather use a key."_s;
        // The picker's note says that no key is needed; the step adds no second line.
        QTest::newRow("claude missing")
            << std::optional(LLMSelection{LLMProvider::claudeCLI(u"haiku"_s), u"haiku"_s})
            << std::optional<bool>() << QString() << groqFirst;
    }

    void languageModelStepTexts()
    {
        QFETCH(std::optional<LLMSelection>, model);
        QFETCH(std::optional<bool>, ollamaReachable);
        QFETCH(QString, note);
        QFETCH(QString, footer);
        m_viewState->draft().edit([&model](LumoSettingsDraft& draft) { draft.defaultLLM = model; });
        state().setOllamaReachable(ollamaReachable);
        AIStep step(*m_viewState);
        QCOMPARE(step.noteText(), note);
        QCOMPARE(step.footerText(), footer);
        const qsizetype noKeyNeeded =
            std::ranges::count_if(step.findChildren<QLabel*>(), [&step](QLabel* label) {
                return label->isVisibleTo(&step) && label->text().startsWith(u"No key needed"_s);
            });
        QCOMPARE(noKeyNeeded, model && model->provider.isCLI() ? 1 : 0);
    }

    void cleanupTitle_data()
    {
        QTest::addColumn<QUuid>("mode");
        QTest::addColumn<std::optional<LLMSelection>>("model");
        QTest::addColumn<QString>("title");
        const auto ollama = std::optional(LLMSelection{LLMProvider::ollama(), u"gemma3"_s});
        QTest::newRow("Raw with a model") << DictationMode::rawModeID() << ollama << u"Raw"_s;
        QTest::newRow("Clean without a model")
            << DictationMode::cleanModeID() << std::optional<LLMSelection>() << u"Raw"_s;
        QTest::newRow("Clean with Ollama")
            << DictationMode::cleanModeID() << ollama << u"Ollama (local) · gemma3"_s;
    }

    // The recap reads the stored settings.
    void cleanupTitle()
    {
        QFETCH(QUuid, mode);
        QFETCH(std::optional<LLMSelection>, model);
        QFETCH(QString, title);
        ReadyStep step(*m_viewState);
        m_core->updateSettings([&](LumoAppSettings& settings) {
            settings.selectedModeID = mode;
            settings.defaultLLM = model;
            settings.shortcut = LumoShortcutChoice::rightCommandLeftOption;
        });
        QCOMPARE(ReadyStep::cleanupTitle(state().settings()), title);
        QCOMPARE(step.recapTexts(), (QStringList{u"Groq Whisper"_s, title, u"Right Super + Left Alt"_s}));
    }

    // The recap and the test dictation name the trigger the desktop assigned, as soon as the desktop says so.
    void theTriggerTheDesktopAssignedIsTheKey()
    {
        ReadyStep ready(*m_viewState);
        TryItStep tryIt(*m_viewState);
        const auto tryItKeys = [&tryIt] {
            QList<QStringList> keys;
            for (const KeyCapView* caps : tryIt.findChildren<KeyCapView*>()) {
                keys.append(caps->keys());
            }
            return keys;
        };
        QCOMPARE(ready.recapTexts().constLast(), u"Right Super"_s);
        QVERIFY(tryItKeys().contains(QStringList{u"Right Super"_s}));
        m_assignedTrigger = u"Ctrl+Alt+D"_s;
        Q_EMIT state().keyboardAccessChanged();
        QCOMPARE(ready.recapTexts().constLast(), u"Ctrl+Alt+D"_s);
        QVERIFY(tryItKeys().contains(QStringList{u"Ctrl+Alt+D"_s}));
        QVERIFY(!tryItKeys().contains(QStringList{u"Right Super"_s}));
    }

    // The welcome, the recap and the test dictation say how the key is used on this desktop, and the welcome
    // claims nothing before the desktop hands the key over: it says what the key still needs. A custom
    // shortcut of the desktop's is pressed twice rather than held, and its keys are the user's own.
    void theStepsSayHowTheKeyIsUsedAndWhatItNeeds_data()
    {
        QTest::addColumn<KeyboardAccess>("access");
        QTest::addColumn<QString>("welcomeLine");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("need");
        QTest::addColumn<QString>("tryIt");
        const QString hold = u"Hold the key. Speak. Let go."_s;
        const QString holdToTry = u"Click the field, hold Right Super, say something — and let go."_s;
        const QString rightSuper = u"Right Super"_s;
        QTest::newRow("heard by Lumo")
            << KeyboardAccess{true, {}, false, {}} << hold << rightSuper << QString() << holdToTry;
        QTest::newRow("sway without Lumo's lines")
            << KeyboardAccess{.granted = false,
                              .problem = LinuxWording::swayBindingsMissing(),
                              .compositorBindings = true,
                              .missing = KeyboardAccess::Missing::compositorLines}
            << hold << rightSuper << LinuxWording::swayLinesNeededSentence() << holdToTry;
        QTest::newRow("sway with Lumo's lines")
            << KeyboardAccess{true, {}, true, {}} << hold << rightSuper << QString() << holdToTry;
        QTest::newRow("the portal not answered yet")
            << KeyboardAccess{false, LinuxWording::desktopShortcutsPending(), false, {}} << hold << rightSuper
            << LinuxWording::desktopShortcutsPending() << holdToTry;
        QTest::newRow("a custom shortcut not used yet")
            << KeyboardAccess{false, LinuxWording::desktopCustomShortcut(), false, {}, true}
            << LinuxWording::customShortcutWelcomeLine() << LinuxWording::customShortcutKeyCap()
            << LinuxWording::customShortcutNeededSentence() << LinuxWording::customShortcutTryIt();
        QTest::newRow("a custom shortcut used")
            << KeyboardAccess{true, {}, false, {}, true} << LinuxWording::customShortcutWelcomeLine()
            << LinuxWording::customShortcutKeyCap() << QString() << LinuxWording::customShortcutTryIt();
    }

    void theStepsSayHowTheKeyIsUsedAndWhatItNeeds()
    {
        QFETCH(KeyboardAccess, access);
        WelcomeStep welcome(*m_viewState);
        ReadyStep ready(*m_viewState);
        TryItStep tryIt(*m_viewState);
        m_desktopAccess = access;
        Q_EMIT state().keyboardAccessChanged();
        ready.entered();
        QTEST(welcome.findChild<QLabel*>(u"welcomeLine"_s)->text(), "welcomeLine");
        QTEST(welcome.keyGlyph(), "key");
        QTEST(welcome.keyNeed(), "need");
        QCOMPARE(welcome.findChild<QLabel*>(u"welcomeKeyNeed"_s)->isVisibleTo(&welcome),
                 !welcome.keyNeed().isEmpty());
        QTEST(ready.recapTexts().constLast(), "key");
        QTEST(tryIt.findChild<OnboardingStepHeader*>()->explanation(), "tryIt");
    }

    // Only a new, non-empty last transcript of the application counts, whatever the field holds.
    void tryItSuccessRule_data()
    {
        QTest::addColumn<QString>("baseline");
        QTest::addColumn<QStringList>("transcripts");
        QTest::addColumn<bool>("success");
        QTest::newRow("nothing happened") << u"Earlier words."_s << QStringList() << false;
        QTest::newRow("empty") << u"Earlier words."_s << QStringList{QString()} << false;
        QTest::newRow("same transcript again")
            << u"Hello there."_s << QStringList{u"Hello there."_s} << false;
        QTest::newRow("a new text") << u"Hello there."_s << QStringList{u"Something new."_s} << true;
        QTest::newRow("a first text") << QString() << QStringList{u"Hello there."_s} << true;
        QTest::newRow("emptied, then the old text again")
            << u"Hello there."_s << QStringList{QString(), u"Hello there."_s} << false;
    }

    void tryItSuccessRule()
    {
        QFETCH(QString, baseline);
        QFETCH(QStringList, transcripts);
        QFETCH(bool, success);
        state().setLastTranscript(baseline);
        TryItStep step(*m_viewState);
        step.entered();
        for (const QString& transcript : transcripts) {
            state().setLastTranscript(transcript);
        }
        QCOMPARE(step.didDictateSuccessfully(), success);
        QCOMPARE(step.statusText(),
                 success ? u"Lumo is ready."_s : u"Hold and speak — Lumo writes it right here."_s);
    }

    // A failed dictation leaves the last transcript as it was: the hint stays. Entering again is a new test.
    void tryItFailureAndReentry()
    {
        state().setLastTranscript(u"Before the guide."_s);
        TryItStep step(*m_viewState);
        step.entered();
        state().setLastError(u"The API key was rejected."_s);
        QVERIFY(!step.didDictateSuccessfully());
        state().setLastTranscript(u"Hello Lumo."_s);
        QVERIFY(step.didDictateSuccessfully());
        step.left();
        step.entered();
        QVERIFY(!step.didDictateSuccessfully());
        QCOMPARE(step.statusText(), u"Hold and speak — Lumo writes it right here."_s);
    }

    // Continue on the language-model step waits for a model that can run: a Groq key, or Ollama not known
    // to be down.
    void languageModelStepGatesContinue()
    {
        m_core->updateSettings([](LumoAppSettings& settings) {
            settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
            settings.selectedModeID = DictationMode::cleanModeID();
            settings.defaultLLM = LLMSelection{LLMProvider::groq(), u"llama-3.3-70b-versatile"_s};
        });
        OnboardingView view(*m_core, *m_downloads);
        addLastSteps(view);
        view.setTransitionDuration(0);
        view.show();
        for (int move = 0; move < 8 && view.step() != OnboardingStep::ai; ++move) {
            view.pressPrimary();
        }
        QCOMPARE(view.step(), OnboardingStep::ai);
        QVERIFY(!view.canLeaveCurrentStep());
        QVERIFY(!view.controls()->primaryButton()->isEnabled());

        view.viewState().draft().edit([](LumoSettingsDraft& draft) {
            draft.defaultLLM = LLMSelection{LLMProvider::ollama(), u"gemma3"_s};
        });
        QVERIFY(view.canLeaveCurrentStep());
        QVERIFY(view.controls()->primaryButton()->isEnabled());
        state().setOllamaReachable(false);
        QVERIFY(!view.controls()->primaryButton()->isEnabled());
    }

    // In the guide itself, Return in the test field is a line break: it never presses Done, which Return
    // presses everywhere else.
    void returnInTheTestFieldNeverPressesDone()
    {
        OnboardingView view(*m_core, *m_downloads);
        addLastSteps(view);
        view.setTransitionDuration(0);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, TestWait::limitMs()));
        for (int move = 0; move < 8 && view.step() != OnboardingStep::tryIt; ++move) {
            view.pressPrimary();
        }
        QCOMPARE(view.step(), OnboardingStep::tryIt);
        QPlainTextEdit* editor = view.findChild<TryItField*>()->editor();
        QTRY_VERIFY(editor->hasFocus());

        QTest::keyClicks(editor, u"one"_s);
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(editor, Qt::Key_Enter, Qt::KeypadModifier);
        QTest::keyClicks(editor, u"two"_s);

        QCOMPARE(editor->toPlainText(), u"one\n\ntwo"_s);
        QCOMPARE(view.step(), OnboardingStep::tryIt);
        QVERIFY(!UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false));
    }

    // Every control of the bar is reached with Tab, and so is the chosen card of the engine and mode steps:
    // the cards are one stop, and the arrows reach the others. Each shows that it has the focus, and is
    // chosen or pressed with Space.
    void theGuideWorksFromTheKeyboard_data()
    {
        QTest::addColumn<OnboardingStep>("step");
        QTest::addColumn<QString>("card");
        QTest::addColumn<LumoSpeechBackendChoice>("engine");
        QTest::addColumn<QUuid>("mode");
        QTest::newRow("engine") << OnboardingStep::engine << u"engineCard.elevenLabsScribe"_s
                                << LumoSpeechBackendChoice::elevenLabsScribe << DictationMode::rawModeID();
        QTest::newRow("mode") << OnboardingStep::mode << u"modeRow.vibeCode"_s
                              << LumoSpeechBackendChoice::groqWhisper << DictationMode::vibeCodeModeID();
    }

    void theGuideWorksFromTheKeyboard()
    {
        QFETCH(OnboardingStep, step);
        QFETCH(QString, card);
        QFETCH(LumoSpeechBackendChoice, engine);
        QFETCH(QUuid, mode);
        OnboardingView view(*m_core, *m_downloads);
        view.setPage(OnboardingStep::engine, new EngineStep(view.viewState()));
        addLastSteps(view);
        view.setTransitionDuration(0);
        view.resize(860, 620);
        view.show();
        view.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&view, TestWait::limitMs()));
        view.goTo(step);

        QSet<QWidget*> reached;
        for (int press = 0; press < 40; ++press) {
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &view, Qt::Key_Tab);
            reached.insert(QApplication::focusWidget());
        }
        OnboardingControls* controls = view.controls();
        for (QWidget* control : {static_cast<QWidget*>(controls->primaryButton()),
                                 controls->findChild<QWidget*>(u"skipButton"_s),
                                 controls->findChild<QWidget*>(u"backButton"_s)}) {
            QVERIFY2(reached.contains(control), qPrintable(control->objectName()));
        }
        const QList<OnboardingChoiceCard*> cards = view.page(step)->findChildren<OnboardingChoiceCard*>();
        QVERIFY(!cards.isEmpty());
        QList<OnboardingChoiceCard*> tabbed;
        std::ranges::copy_if(cards, std::back_inserter(tabbed),
                             [&reached](OnboardingChoiceCard* each) { return reached.contains(each); });
        QCOMPARE(tabbed.size(), 1);
        QVERIFY(tabbed.constFirst()->isSelected());
        tabbed.constFirst()->setFocus(Qt::TabFocusReason);
        for (qsizetype press = 0; press < cards.size(); ++press) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            reached.insert(QApplication::focusWidget());
        }
        for (OnboardingChoiceCard* each : cards) {
            QVERIFY2(reached.contains(each), qPrintable(each->objectName()));
        }

        // The focus shows: a focused control looks different from the same control without it.
        for (QWidget* control : {static_cast<QWidget*>(controls->primaryButton()),
                                 controls->findChild<QWidget*>(u"skipButton"_s)}) {
            control->clearFocus();
            const QImage plain = control->grab().toImage();
            control->setFocus(Qt::TabFocusReason);
            QVERIFY(control->hasFocus());
            QVERIFY2(control->grab().toImage() != plain, qPrintable(control->objectName()));
        }

        auto* chosen = view.page(step)->findChild<OnboardingChoiceCard*>(card);
        QVERIFY(chosen);
        chosen->setFocus(Qt::TabFocusReason);
        QTest::keyClick(chosen, Qt::Key_Space);
        QVERIFY(chosen->isSelected());
        if (step == OnboardingStep::engine) {
            QCOMPARE(view.viewState().selectedEngine(), engine);
        }
        QCOMPARE(view.viewState().selectedModeID(), mode);
    }

    // A step taller than the window shows its scroll bar: the cards below the edge are there to be reached.
    void longStepsShowTheirScrollBar_data()
    {
        QTest::addColumn<OnboardingStep>("step");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QString>("chosenCard");
        QTest::newRow("mode step, Clean unfolded, default size")
            << OnboardingStep::mode << QSize(860, 620) << u"modeRow.clean"_s;
        QTest::newRow("mode step, smallest window") << OnboardingStep::mode << QSize(640, 480) << QString();
        QTest::newRow("engine step, smallest window")
            << OnboardingStep::engine << QSize(640, 480) << QString();
    }

    void longStepsShowTheirScrollBar()
    {
        QFETCH(OnboardingStep, step);
        QFETCH(QSize, size);
        QFETCH(QString, chosenCard);
        OnboardingView view(*m_core, *m_downloads);
        view.setPage(OnboardingStep::engine, new EngineStep(view.viewState()));
        addLastSteps(view);
        view.setTransitionDuration(0);
        view.resize(size);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view, TestWait::limitMs()));
        view.goTo(step);
        if (!chosenCard.isEmpty()) {
            QTest::mouseClick(view.page(step)->findChild<OnboardingChoiceCard*>(chosenCard), Qt::LeftButton);
        }
        QApplication::processEvents();
        auto* area = view.page(step)->findChild<QScrollArea*>();
        QVERIFY(area);
        // The unfolded example reaches the list's size once the layout has taken it in.
        QTRY_VERIFY2_WITH_TIMEOUT(area->widget()->height() > area->viewport()->height(),
                                  "the window shows every card: no reason to scroll", TestWait::limitMs());
        QVERIFY(area->verticalScrollBar()->isVisible());
    }
};

QTEST_MAIN(OnboardingLastStepsTest)
#include "tst_OnboardingLastSteps.moc"
