// lumo-test-resource: microphone
// The dashboard over the real application core (temporary home, a keyring service of its own, a desktop of
// fakes) and a loopback update feed: the header, the update banner, the warnings, the mode chips, the
// statistics and the scratchpad, and what it does each time it is shown.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/EngineConfigurator.h"
#include "Dashboard/DashboardHeader.h"
#include "Dashboard/DashboardView.h"
#include "Dashboard/History/HistorySection.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Dashboard/ModeChip.h"
#include "Dashboard/ModePicker.h"
#include "Dashboard/PermissionWarnings.h"
#include "Dashboard/Scratchpad.h"
#include "Dashboard/StatCard.h"
#include "Dashboard/StatisticsRow.h"
#include "Dashboard/StatusOrb.h"
#include "Dashboard/UpdateBanner.h"
#include "LinuxWording.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoNotificationNames.h"
#include "Theme/BorderlessButton.h"
#include "Theme/ElidedLabel.h"
#include "Theme/KMTheme.h"
#include "Theme/KeyCapView.h"
#include "Theme/LineClampLabel.h"
#include "Theme/ProminentButton.h"
#include "Theme/StatusPill.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/MainWindow.h"
#include "Windows/WindowRouter.h"

#include "AppCoreInternals.h"
#include "AsyncTest.h"
#include "CutOffWidgets.h"
#include "FakeExecutables.h"
#include "HttpTestServer.h"
#include "OpenedPages.h"
#include "ShownToolTip.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Platform/Keyring.h"
#include "Platform/NotificationCenter.h"
#include "Platform/UserDefaults.h"
#include "TestWait.h"

#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

Q_DECLARE_METATYPE(KeyboardAccess)

namespace {
constexpr int limitMs = 60000;
const QStringList keyVariables{QStringLiteral("GROQ_API_KEY"), QStringLiteral("OPENAI_API_KEY"),
                               QStringLiteral("ELEVENLABS_API_KEY"), QStringLiteral("ANTHROPIC_API_KEY"),
                               QStringLiteral("GEMINI_API_KEY")};

QByteArray feed(const QString& version, const QString& displayVersion)
{
    const QJsonObject document{{QStringLiteral("version"), version},
                               {QStringLiteral("displayVersion"), displayVersion},
                               {QStringLiteral("downloadPage"), QStringLiteral("https://example.org/")}};
    return QJsonDocument(document).toJson(QJsonDocument::Compact);
}

QStringList logMessages(const AppState& state)
{
    QStringList messages;
    for (const AppDebugLogEntry& entry : state.debugLogEntries()) {
        messages.prepend(entry.message);
    }
    return messages;
}

DictationHistoryItem historyItem(const QString& text, const QDateTime& createdAt, double elapsed)
{
    DictationHistoryItem item;
    item.id = QUuid::createUuid();
    item.rawTranscript = text;
    item.backend = QStringLiteral("groq-whisper-large-v3");
    item.elapsedTranscriptionSeconds = elapsed;
    item.createdAt = createdAt;
    return item;
}

QStringList statisticValues(const StatisticsRow& row)
{
    QStringList values;
    for (const StatCard* card : row.cards()) {
        values.append(card->value());
    }
    return values;
}
} // namespace

class DashboardViewTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;
    std::unique_ptr<HttpTestServer> m_feed;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<LumoUpdateModel> m_updates;
    // Outlives the history section of the view.
    std::unique_ptr<ReinsertOnReturn> m_reinsert;
    std::unique_ptr<DashboardView> m_view;
    int m_accessChecks = 0;
    bool m_access = true;
    // The trigger the desktop's shortcut service assigned; empty: Lumo listens to its own key.
    QString m_assignedTrigger;
    // The desktop's whole answer, where a test gives one; else the key is granted with that trigger.
    std::optional<KeyboardAccess> m_desktopAccess;
    // The sections the settings window was opened on.
    QList<LumoSettingsSection> m_settingsOpened;
    int m_diagnosticsOpened = 0;

    AppState& state() { return AppCoreInternals::state(*m_core); }
    UpdateChecker& updater() { return m_updates->updater(); }

    // The model's own check at start has been answered.
    bool feedIdle(int requests)
    {
        return m_feed->waitForRequests(requests, limitMs) &&
               QTest::qWaitFor([this] { return updater().canCheckForUpdates(); }, limitMs);
    }

    void makeView()
    {
        DashboardView::Options options;
        options.accessibilityCheck = [this] {
            ++m_accessChecks;
            return m_access;
        };
        options.openDiagnostics = [this] { ++m_diagnosticsOpened; };
        m_view = std::make_unique<DashboardView>(
            *m_core, *m_updates, [this](LumoSettingsSection section) { m_settingsOpened.append(section); },
            options);
        m_view->resize(860, 620);
    }

    // The dashboard `width` pixels wide (as a tiling compositor gives it, whatever its least size) with every
    // warning at once, the desktop's answer `access` among them, and a history entry.
    void showEveryWarning(const KeyboardAccess& access, int width)
    {
        m_desktopAccess = access;
        m_access = false;
        state().setMicrophonePermissionStatus(QStringLiteral("denied"));
        state().setEngineSetupProblem(QStringLiteral("Add a Groq API key in Settings"));
        state().setLastError(QStringLiteral("Transcription failed: the connection was lost."));
        state().setHistoryItems({historyItem(QStringLiteral("A dictation of yesterday."),
                                             QDateTime::currentDateTimeUtc().addDays(-1), 1.2)});
        m_reinsert = std::make_unique<ReinsertOnReturn>(*m_core);
        m_view->addHistorySection(new HistorySection(*m_core, *m_reinsert));
        m_view->setMinimumSize(0, 0);
        m_view->resize(width, 620);
        QVERIFY(showView());
        settleLayouts(*m_view);
        QVERIFY(m_view->warnings()->accessibilityRow()->isVisible());
        QCOMPARE(m_view->width(), width);
    }

    bool showView()
    {
        m_view->show();
        return QTest::qWaitForWindowExposed(m_view.get(), TestWait::limitMs());
    }

    void setShortcut(LumoShortcutChoice shortcut)
    {
        LumoAppSettings settings = state().settings();
        settings.shortcut = shortcut;
        state().setSettings(settings);
    }

    // In force and stored: a change of the credentials reloads the stored settings.
    void applySettings(const LumoAppSettings& settings)
    {
        state().setSettings(settings);
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
    }

private Q_SLOTS:
    void initTestCase()
    {
        for (const QString& variable : keyVariables) {
            qunsetenv(variable.toLatin1().constData());
        }
        qputenv("LUMO_CLI_PATH", "/nonexistent");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        m_feed = std::make_unique<HttpTestServer>();
        m_feed->setDefaultResponse(
            ScriptedResponse::json(200, feed(QStringLiteral("1.0.0"), QStringLiteral("1.0"))));
        m_assignedTrigger.clear();
        m_desktopAccess.reset();
        DesktopServices desktop = TestDesktop().make();
        desktop.keyboardAccess = [this] {
            return m_desktopAccess.value_or(KeyboardAccess{true, {}, false, m_assignedTrigger});
        };
        m_core = std::make_unique<AppCore>(std::move(desktop), AppCoreOptions{m_service});
        // The core asks the sound server about the microphone as it starts; its answer, come late, would
        // overwrite a status a test sets.
        QVERIFY(QTest::qWaitFor(
            [this] { return state().microphonePermissionStatus() == QLatin1String("authorized"); }, limitMs));
        m_updates = std::make_unique<LumoUpdateModel>(
            m_feed->baseUrl().resolved(QUrl(QStringLiteral("/feed.json"))), QVersionNumber(1, 0, 0));
        QVERIFY(feedIdle(1));
        m_accessChecks = 0;
        m_access = true;
        m_settingsOpened.clear();
        m_diagnosticsOpened = 0;
        makeView();
    }

    void cleanup()
    {
        m_view.reset();
        m_reinsert.reset();
        m_updates.reset();
        m_core->shutdown();
        m_core.reset();
        m_feed.reset();
        for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
            Keyring::remove(m_service, LumoCredentialProviders::account(provider));
        }
        qunsetenv("OPENAI_API_KEY");
        QLocale::setDefault(QLocale::c());
        m_home.reset();
    }

    void theOrbFollowsTheDictation_data()
    {
        QTest::addColumn<bool>("recording");
        QTest::addColumn<bool>("transcribing");
        QTest::addColumn<QColor>("tint");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<bool>("glows");
        const auto color = [](const KMAdaptiveColor& adaptive) {
            return adaptive.resolved(KMAppearance::light);
        };
        QTest::newRow("idle") << false << false << color(KMTheme::stateIdle) << QStringLiteral("mic")
                              << false;
        QTest::newRow("recording") << true << false << color(KMTheme::stateRecording)
                                   << QStringLiteral("mic.fill") << true;
        QTest::newRow("transcribing")
            << false << true << color(KMTheme::stateForging) << QStringLiteral("hammer.fill") << false;
        QTest::newRow("recording wins")
            << true << true << color(KMTheme::stateRecording) << QStringLiteral("mic.fill") << true;
    }

    void theOrbFollowsTheDictation()
    {
        QFETCH(bool, recording);
        QFETCH(bool, transcribing);
        state().setRecording(recording);
        state().setTranscribing(transcribing);
        const StatusOrb* orb = m_view->header()->orb();
        QTEST(orb->tint(), "tint");
        QTEST(orb->symbol(), "symbol");
        QTEST(orb->glows(), "glows");
    }

    void keyCapsAndPlaceholderNameTheShortcutsKeys_data()
    {
        QTest::addColumn<LumoShortcutChoice>("shortcut");
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<QString>("placeholder");
        // Only one of the two Super (or Alt) keys works: every key is named with its side.
        const QString rightSuper = QStringLiteral("Right Super");
        const QString leftSuper = QStringLiteral("Left Super");
        const QString rightAlt = QStringLiteral("Right Alt");
        const QString leftAlt = QStringLiteral("Left Alt");
        const auto hold = [](const QString& keys) {
            return QStringLiteral("Click here, hold %1 and say hello to Lumo.").arg(keys);
        };
        using Choice = LumoShortcutChoice;
        QTest::newRow("rightCommand") << Choice::rightCommand << QStringList{rightSuper} << hold(rightSuper);
        QTest::newRow("leftCommand") << Choice::leftCommand << QStringList{leftSuper} << hold(leftSuper);
        QTest::newRow("rightOption") << Choice::rightOption << QStringList{rightAlt} << hold(rightAlt);
        QTest::newRow("leftOption") << Choice::leftOption << QStringList{leftAlt} << hold(leftAlt);
        QTest::newRow("functionKey") << Choice::functionKey << QStringList{QStringLiteral("fn")}
                                     << hold(QStringLiteral("fn"));
        QTest::newRow("leftCommandLeftOption")
            << Choice::leftCommandLeftOption << QStringList{leftSuper, leftAlt}
            << hold(QStringLiteral("Left Super + Left Alt"));
        QTest::newRow("leftCommandRightOption")
            << Choice::leftCommandRightOption << QStringList{leftSuper, rightAlt}
            << hold(QStringLiteral("Left Super + Right Alt"));
        QTest::newRow("rightCommandLeftOption")
            << Choice::rightCommandLeftOption << QStringList{rightSuper, leftAlt}
            << hold(QStringLiteral("Right Super + Left Alt"));
        QTest::newRow("rightCommandRightOption")
            << Choice::rightCommandRightOption << QStringList{rightSuper, rightAlt}
            << hold(QStringLiteral("Right Super + Right Alt"));
    }

    void keyCapsAndPlaceholderNameTheShortcutsKeys()
    {
        QFETCH(LumoShortcutChoice, shortcut);
        setShortcut(shortcut);
        QTEST(m_view->header()->keyCaps()->keys(), "caps");
        QTEST(m_view->scratchpad()->placeholder()->text(), "placeholder");
    }

    // A trigger the desktop assigned is the key to hold, in place of the shortcut's keys, for as long as the
    // desktop says so.
    void keyCapsAndPlaceholderNameTheTriggerTheDesktopAssigned()
    {
        setShortcut(LumoShortcutChoice::rightCommand);
        m_assignedTrigger = QStringLiteral("Ctrl+Alt+D");
        Q_EMIT state().keyboardAccessChanged();
        QCOMPARE(m_view->header()->keyCaps()->keys(), QStringList{QStringLiteral("Ctrl+Alt+D")});
        QCOMPARE(m_view->scratchpad()->placeholder()->text(),
                 QStringLiteral("Click here, hold Ctrl+Alt+D and say hello to Lumo."));
        m_assignedTrigger.clear();
        Q_EMIT state().keyboardAccessChanged();
        QCOMPARE(m_view->header()->keyCaps()->keys(), QStringList{QStringLiteral("Right Super")});
    }

    // Under the keys, how they are used once the desktop hands them over; until then, what they still need,
    // and the scratchpad says what it waits for before the key can be held. A custom shortcut of the
    // desktop's is pressed twice rather than held, and its keys are the user's own: one cap names it, and the
    // scratchpad asks for a press.
    void theHeaderSaysHowTheKeyIsUsedAndWhatItNeeds_data()
    {
        QTest::addColumn<KeyboardAccess>("access");
        QTest::addColumn<QStringList>("caps");
        QTest::addColumn<QString>("hint");
        QTest::addColumn<QString>("placeholder");
        const QStringList rightSuper{QStringLiteral("Right Super")};
        const QString hold = QStringLiteral("Hold — speak — release");
        const QString holdHere = QStringLiteral("Click here, hold Right Super and say hello to Lumo.");
        const QStringList yourShortcut{LinuxWording::customShortcutKeyCap()};
        QTest::newRow("heard by Lumo")
            << KeyboardAccess{true, {}, false, {}} << rightSuper << hold << holdHere;
        QTest::newRow("sway without Lumo's lines")
            << KeyboardAccess{.granted = false,
                              .problem = LinuxWording::swayBindingsMissing(),
                              .compositorBindings = true,
                              .missing = KeyboardAccess::Missing::compositorLines}
            << rightSuper << LinuxWording::swayLinesNeeded()
            << QStringLiteral(
                   "Once sway has Lumo's lines, click here, hold Right Super and say hello to Lumo.");
        QTest::newRow("sway with Lumo's lines")
            << KeyboardAccess{true, {}, true, {}} << rightSuper << hold << holdHere;
        QTest::newRow("sway's connection failing")
            << KeyboardAccess{.granted = false,
                              .problem = LinuxWording::swayConnectionKeepsFailing(QStringLiteral("closed")),
                              .compositorBindings = true,
                              .missing = KeyboardAccess::Missing::compositorConnection}
            << rightSuper << QStringLiteral("No connection to sway")
            << QStringLiteral("Once the dictation key reaches Lumo, click here, hold Right Super and say "
                              "hello to Lumo.");
        QTest::newRow("the portal not answered yet")
            << KeyboardAccess{false, LinuxWording::desktopShortcutsPending(), false, {}} << rightSuper
            << LinuxWording::x11Desktop().keyboardAccessMissing()
            << QStringLiteral("Once the dictation key reaches Lumo, click here, hold Right Super and say "
                              "hello to Lumo.");
        QTest::newRow("a custom shortcut not used yet")
            << KeyboardAccess{false, LinuxWording::desktopCustomShortcut(), false, {}, true} << yourShortcut
            << LinuxWording::customShortcutNeeded() << LinuxWording::customShortcutScratchpadPlaceholder();
        QTest::newRow("a custom shortcut used")
            << KeyboardAccess{true, {}, false, {}, true} << yourShortcut << LinuxWording::customShortcutUse()
            << LinuxWording::customShortcutScratchpadPlaceholder();
    }

    void theHeaderSaysHowTheKeyIsUsedAndWhatItNeeds()
    {
        QFETCH(KeyboardAccess, access);
        m_desktopAccess = access;
        Q_EMIT state().keyboardAccessChanged();
        QTEST(m_view->header()->keyCaps()->keys(), "caps");
        QTEST(m_view->header()->keyHint()->text(), "hint");
        QTEST(m_view->scratchpad()->placeholder()->text(), "placeholder");
    }

    void theMicrophoneWarningFollowsItsStatus_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("warns");
        QTest::newRow("authorized") << QStringLiteral("authorized") << false;
        QTest::newRow("notDetermined") << QStringLiteral("notDetermined") << false;
        QTest::newRow("denied") << QStringLiteral("denied") << true;
        QTest::newRow("restricted") << QStringLiteral("restricted") << true;
        // A sound server that has not answered yet: dictation goes ahead, so nothing is said to be missing.
        QTest::newRow("unknown") << QStringLiteral("unknown") << false;
    }

    void theMicrophoneWarningFollowsItsStatus()
    {
        QFETCH(QString, status);
        QFETCH(bool, warns);
        state().setLastError(std::nullopt);
        QVERIFY(showView());
        state().setMicrophonePermissionStatus(status);
        const PermissionWarnings* warnings = m_view->warnings();
        // Nothing else is wrong, so the card is there exactly when the microphone is missing.
        QCOMPARE(warnings->isVisible(), warns);
        QCOMPARE(warnings->microphoneRow()->isVisible(), warns);
        QVERIFY(!warnings->accessibilityRow()->isVisible());
        QVERIFY(!warnings->errorLabel()->isVisible());
    }

    void theLastErrorAloneFillsTheCardWithAtMostThreeSelectableLines()
    {
        state().setMicrophonePermissionStatus(QStringLiteral("authorized"));
        state().setLastError(std::nullopt);
        QVERIFY(showView());
        QVERIFY(!m_view->warnings()->isVisible());

        const QString error = QStringLiteral("Transcription failed: ").repeated(40);
        state().setLastError(error);
        QLabel* label = m_view->warnings()->errorLabel();
        QVERIFY(m_view->warnings()->isVisible());
        QVERIFY(!m_view->warnings()->microphoneRow()->isVisible());
        QVERIFY(!m_view->warnings()->accessibilityRow()->isVisible());
        QTRY_COMPARE(label->text().count(u'\n'), 2);
        QVERIFY(label->text().endsWith(QChar(0x2026)));
        QVERIFY(label->textInteractionFlags() & Qt::TextSelectableByMouse);
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    // The last error offers the Diagnostics window; a failed dictation's error also says where its recording
    // was kept (the home folder as "~"), with the way to its folder.
    void theLastErrorLeadsToDiagnosticsAndItsRecording()
    {
        state().setMicrophonePermissionStatus(QStringLiteral("authorized"));
        QVERIFY(showView());
        PermissionWarnings* warnings = m_view->warnings();
        state().setLastError(QStringLiteral("The history could not be saved."));
        QVERIFY(warnings->diagnosticsButton()->isVisible());
        QVERIFY(!warnings->keptRecordingLabel()->isVisible());
        QVERIFY(!warnings->showRecordingButton()->isVisible());
        QTest::mouseClick(warnings->diagnosticsButton(), Qt::LeftButton);
        QCOMPARE(m_diagnosticsOpened, 1);

        const QString path =
            QDir::homePath() + QStringLiteral("/.local/share/lumo/recovered-audio/dictation-x.wav");
        state().setLastError(QStringLiteral("Transcription failed. Please try again."), path);
        QVERIFY(warnings->keptRecordingLabel()->isVisible());
        QCOMPARE(warnings->keptRecordingLabel()->fullText(),
                 QStringLiteral("Recording kept: ~/.local/share/lumo/recovered-audio/dictation-x.wav"));
        QCOMPARE(warnings->keptRecordingLabel()->accessibleName(),
                 warnings->keptRecordingLabel()->fullText());
        QVERIFY(warnings->showRecordingButton()->isVisible());
        QVERIFY(warnings->diagnosticsButton()->isVisible());

        // Another error is not the dictation's: its recording goes from view.
        state().setLastError(QStringLiteral("The history could not be saved."));
        QVERIFY(!warnings->keptRecordingLabel()->isVisible());
        state().setLastError(std::nullopt);
        QVERIFY(!warnings->isVisible());
    }

    // An engine that cannot be configured says what is missing in the user's words, once, with the way to
    // the settings page that mends it.
    void aMissingEngineSaysWhatToDoWithTheWayToTheSettings_data()
    {
        QTest::addColumn<LumoSpeechBackendChoice>("engine");
        QTest::addColumn<LumoSettingsSection>("page");
        QTest::newRow("a key") << LumoSpeechBackendChoice::groqWhisper << LumoSettingsSection::engine;
        QTest::newRow("the Zizive runtime")
            << LumoSpeechBackendChoice::localZizive << LumoSettingsSection::advanced;
    }

    void aMissingEngineSaysWhatToDoWithTheWayToTheSettings()
    {
        QFETCH(LumoSpeechBackendChoice, engine);
        QFETCH(LumoSettingsSection, page);
        LumoAppSettings settings = state().settings();
        settings.speechBackend = engine;
        applySettings(settings);
        state().setMicrophonePermissionStatus(QStringLiteral("authorized"));
        QCOMPARE(awaitOutcome(AppCoreInternals::engine(*m_core).configureBackend()).value, false);
        const std::optional<QString> problem = state().engineSetupProblem();
        QVERIFY(problem);
        QVERIFY(showView());
        PermissionWarnings* warnings = m_view->warnings();
        QVERIFY(warnings->isVisible());
        QVERIFY(warnings->engineRow()->isVisible());
        QCOMPARE(warnings->engineRow()->findChild<StatusPill*>()->text(), *problem);
        // Not a second time as a raw last error.
        QVERIFY(!warnings->errorLabel()->isVisible());

        QTest::mouseClick(warnings->engineSettingsButton(), Qt::LeftButton);
        QCOMPARE(m_settingsOpened, QList{page});
    }

    void keyboardAccessIsCheckedOnShowAndGrantGoesThroughTheReload()
    {
        m_access = false;
        state().setMicrophonePermissionStatus(QStringLiteral("authorized"));
        // Before the first check nothing is missing.
        QVERIFY(m_view->warnings()->accessibilityGranted());
        QVERIFY(showView());
        QCOMPARE(m_accessChecks, 1);
        QVERIFY(m_view->warnings()->accessibilityRow()->isVisible());
        // The row spans the card: its button sits at the trailing edge.
        const QPushButton* grant = m_view->warnings()->grantButton();
        QTRY_VERIFY(grant->mapTo(m_view->warnings(), QPoint(grant->width(), 0)).x() >
                    m_view->warnings()->width() - 20);

        // A dictation under way keeps its engine and session: the reload waits for it.
        state().setRecording(true);
        const auto session = state().dictationSession();
        QTest::mouseClick(m_view->warnings()->grantButton(), Qt::LeftButton);
        QStringList log = logMessages(state());
        QVERIFY(log.contains(QStringLiteral("User asked to check the keyboard access")));
        QVERIFY(log.contains(
            QStringLiteral("Keyboard access is there; installing the dictation key from the check")));
        QVERIFY(log.contains(QStringLiteral("Configuration reload deferred — dictation in progress")));
        QVERIFY(!log.contains(QStringLiteral("Reloading configuration")));
        QCOMPARE(state().dictationSession(), session);
        QVERIFY(!m_view->warnings()->accessibilityRow()->isVisible());

        // Idle, the reload runs at once.
        state().setRecording(false);
        QTest::mouseClick(m_view->warnings()->grantButton(), Qt::LeftButton);
        log = logMessages(state());
        QCOMPARE(log.count(QStringLiteral("Reloading configuration")), 1);
    }

    // The desktop's answer can come or move while the dashboard is up (the portal answering after the start,
    // the first press of sway's binding): the warning follows it without a new showing.
    void theAccessWarningFollowsTheDesktopsAnswer()
    {
        m_access = false;
        state().setMicrophonePermissionStatus(QStringLiteral("authorized"));
        QVERIFY(showView());
        QVERIFY(m_view->warnings()->accessibilityRow()->isVisible());

        m_access = true;
        Q_EMIT state().keyboardAccessChanged();
        QVERIFY(!m_view->warnings()->accessibilityRow()->isVisible());
        QVERIFY(!m_view->warnings()->isVisible());
    }

    // A notice with the way to the new version: its download page, opened in the browser. Nothing is
    // installed, and the banner says nothing of the kind.
    void theBannerShowsAnAvailableVersion_data()
    {
        QTest::addColumn<QByteArray>("document");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("title");
        QTest::newRow("none") << feed(QStringLiteral("1.0.0"), QStringLiteral("1.0")) << false << QString();
        QTest::newRow("no display version")
            << feed(QStringLiteral("2.0.0"), QString()) << true << QStringLiteral("Lumo 2.0.0 is available");
        QTest::newRow("1.2.3") << feed(QStringLiteral("1.2.3"), QStringLiteral("1.2.3")) << true
                               << QStringLiteral("Lumo 1.2.3 is available");
    }

    void theBannerShowsAnAvailableVersion()
    {
        QFETCH(QByteArray, document);
        QFETCH(bool, shown);
        OpenedPages browser;
        QDesktopServices::setUrlHandler(QStringLiteral("https"), &browser, "open");
        const auto restore = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("https")); });
        m_feed->setDefaultResponse(ScriptedResponse::json(200, document));
        QVERIFY(showView());
        QVERIFY(feedIdle(2));
        UpdateBanner* banner = m_view->banner();
        QCOMPARE(banner->isVisible(), shown);
        if (shown) {
            QTEST(banner->titleLabel()->text(), "title");
            QCOMPARE(banner->updateButton()->text(), QStringLiteral("Open Download Page"));
            QTest::mouseClick(banner->updateButton(), Qt::LeftButton);
            QCOMPARE(browser.pages, QList<QUrl>{QUrl(QStringLiteral("https://example.org/"))});
            QCOMPARE(m_feed->requests().size(), 2);
        }
    }

    void eachShowingChecksOnceForUpdatesAndAccess()
    {
        QCOMPARE(m_feed->requests().size(), 1);
        QCOMPARE(m_accessChecks, 0);
        QVERIFY(showView());
        QCOMPARE(m_accessChecks, 1);
        QVERIFY(feedIdle(2));
        // Bringing an open window forward again is not a new showing.
        m_view->show();
        m_view->raise();
        QCOMPARE(m_accessChecks, 1);

        m_view->hide();
        QVERIFY(showView());
        QCOMPARE(m_accessChecks, 2);
        QVERIFY(feedIdle(3));
        QCOMPARE(m_feed->requests().size(), 3);
        QCOMPARE(m_accessChecks, 2);
    }

    void theDashboardReplacingTheGuideCountsAsAShowing()
    {
        m_view.reset();
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), false);
        WindowRouter router(*m_core, *m_updates);
        MainWindow window(*m_core, *m_updates, router);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window, TestWait::limitMs()));
        QVERIFY(!window.showsDashboard());
        QCOMPARE(m_feed->requests().size(), 1);

        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        QVERIFY(window.showsDashboard());
        QVERIFY(window.dashboard()->isVisible());
        QVERIFY(feedIdle(2));
        QCOMPARE(m_feed->requests().size(), 2);
    }

    void formatDuration_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        const QString english = QStringLiteral("en_US");
        QTest::newRow("negative") << english << -5.0 << QStringLiteral("<1 min");
        QTest::newRow("59.9 s") << english << 59.9 << QStringLiteral("<1 min");
        QTest::newRow("60 s") << english << 60.0 << QStringLiteral("1 min");
        QTest::newRow("3599 s") << english << 3599.0 << QStringLiteral("59 min");
        QTest::newRow("3600 s") << english << 3600.0 << QStringLiteral("1.0 h");
        QTest::newRow("5400 s") << english << 5400.0 << QStringLiteral("1.5 h");
        QTest::newRow("7199 s, whole minutes") << english << 7199.0 << QStringLiteral("2.0 h");
        QTest::newRow("decimal comma") << QStringLiteral("de_DE") << 5400.0 << QStringLiteral("1,5 h");
        QTest::newRow("grouping") << english << 3600.0 * 1200 << QStringLiteral("1,200.0 h");
    }

    void formatDuration()
    {
        QFETCH(QString, locale);
        QFETCH(double, seconds);
        QLocale::setDefault(QLocale(locale));
        QTEST(StatisticsRow::formatDuration(seconds), "text");
    }

    void theStatisticsOfAnEmptyHistory()
    {
        state().setHistoryItems({});
        QCOMPARE(statisticValues(*m_view->statistics()),
                 (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("<1 min"),
                              QStringLiteral("—")}));
    }

    void theStatisticsOfAHistory()
    {
        // A German user: the average keeps its point, the integers have no grouping.
        QLocale::setDefault(QLocale(QStringLiteral("de_DE")));
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QList<DictationHistoryItem> items;
        for (int index = 0; index < 1200; ++index) {
            items.append(historyItem(QStringLiteral("one two"), now, index % 2 == 0 ? 2.0 : 2.8));
        }
        state().setHistoryItems(items);
        const QStringList values = statisticValues(*m_view->statistics());
        QCOMPARE(values.at(0), QStringLiteral("2400"));
        QCOMPARE(values.at(1), QStringLiteral("2400"));
        QCOMPARE(values.at(3), QStringLiteral("2.4 s"));

        state().setHistoryItems({historyItem(QStringLiteral("zero"), now, 0)});
        QCOMPARE(statisticValues(*m_view->statistics()).at(3), QStringLiteral("—"));
    }

    void theStatisticsAreTakenAgainWhenTheCredentialsChange()
    {
        QDateTime now = QDateTime::currentDateTimeUtc();
        m_view->statistics()->setClock([&now] { return now; });
        state().setHistoryItems({historyItem(QStringLiteral("three little words"), now, 1)});
        QCOMPARE(statisticValues(*m_view->statistics()).at(0), QStringLiteral("3"));
        // Two days later nothing of that is today's; a change of the keys is enough to see it.
        now = now.addDays(2);
        NotificationCenter::instance().post(lumoCredentialsDidChange());
        QCOMPARE(statisticValues(*m_view->statistics()).at(0), QStringLiteral("0"));
    }

    void aNewHistoryOfTheSameLengthOnTheSameDayIsCountedAgain()
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        m_view->statistics()->setClock([now] { return now; });
        state().setHistoryItems({historyItem(QStringLiteral("three little words"), now, 1)});
        QCOMPARE(statisticValues(*m_view->statistics()).at(0), QStringLiteral("3"));
        state().setHistoryItems({historyItem(QStringLiteral("two words"), now, 1)});
        QCOMPARE(statisticValues(*m_view->statistics()).at(0), QStringLiteral("2"));
        // Shown again with nothing changed, the figures stand.
        m_view->statistics()->refresh();
        QCOMPARE(statisticValues(*m_view->statistics()).at(0), QStringLiteral("2"));
    }

    void twelveModesGetTheDigitsOneToNine()
    {
        LumoAppSettings settings = state().settings();
        const DictationMode raw = settings.modes.first();
        settings.modes.clear();
        for (int index = 0; index < 12; ++index) {
            DictationMode mode = raw;
            mode.id = QUuid::createUuid();
            mode.name = QStringLiteral("Mode %1").arg(index + 1);
            settings.modes.append(mode);
        }
        state().setSettings(settings);
        const QList<ModeChip*> chips = m_view->modePicker()->chips();
        QCOMPARE(chips.size(), 12);
        for (qsizetype index = 0; index < chips.size(); ++index) {
            QVERIFY(chips.at(index)->choice().isReady);
            QCOMPARE(chips.at(index)->badge(), index < 9 ? std::optional(int(index) + 1) : std::nullopt);
        }
        // The row is wider than the column: it scrolls sideways, without a scroll bar.
        QVERIFY(showView());
        QScrollArea* row = m_view->modePicker()->scrollArea();
        QTRY_VERIFY(row->horizontalScrollBar()->maximum() > 0);
        QCOMPARE(row->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    }

    void aModeThatIsNotReadyIsDimmedAndOpensTheSettings()
    {
        LumoAppSettings settings = state().settings();
        settings.defaultLLM = LLMSelection{LLMProvider::openAI(), QStringLiteral("m")};
        settings.selectedModeID = DictationMode::cleanModeID();
        applySettings(settings);
        ModeChip* clean = m_view->modePicker()->chips().value(1);
        QVERIFY(clean);
        QCOMPARE(clean->choice().mode.id, DictationMode::cleanModeID());
        QVERIFY(!clean->choice().isReady);
        QVERIFY(clean->choice().isSelected);
        QVERIFY(clean->showsKeySlash());
        QCOMPARE(clean->badge(), std::nullopt);
        // The selected colours, its capsule faded over the background.
        QCOMPARE(clean->inkColor(), KMTheme::petrol.resolved(KMAppearance::light));
        QCOMPARE(clean->fillColor(), KMTheme::blended(KMTheme::cyan.resolved(KMAppearance::light), 0.55,
                                                      KMTheme::background.resolved(KMAppearance::light)));
        QCOMPARE(shownToolTip(clean), QStringLiteral("Requires setup — click to open Settings"));
        QCOMPARE(m_view->modePicker()->chips().value(0)->badge(), std::optional(1));

        QSignalSpy posted(&NotificationCenter::instance(), &NotificationCenter::posted);
        QTest::mouseClick(clean, Qt::LeftButton);
        QCOMPARE(posted.size(), 0);
        QCOMPARE(m_settingsOpened, QList{LumoSettingsSection::intelligence});
        QCOMPARE(state().settings().selectedModeID, DictationMode::cleanModeID());

        // A key saved meanwhile makes it ready, and the chip follows the announcement.
        qputenv("OPENAI_API_KEY", "sk-test");
        NotificationCenter::instance().post(lumoCredentialsDidChange());
        QTRY_VERIFY(m_view->modePicker()->chips().value(1)->choice().isReady);
        QCOMPARE(m_view->modePicker()->chips().value(1)->badge(), std::optional(2));
    }

    void theScratchpadClearsAndTakesTheKeyboard()
    {
        QVERIFY(showView());
        m_view->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(m_view.get(), TestWait::limitMs()));
        Scratchpad* pad = m_view->scratchpad();
        QVERIFY(pad->placeholder()->isVisible());
        QTest::keyClicks(pad->editor(), QStringLiteral("hello"));
        QCOMPARE(pad->text(), QStringLiteral("hello"));
        QVERIFY(!pad->placeholder()->isVisible());
        pad->editor()->clearFocus();

        QTest::mouseClick(pad->clearButton(), Qt::LeftButton);
        QCOMPARE(pad->text(), QString());
        QVERIFY(pad->placeholder()->isVisible());
        QVERIFY(pad->editor()->hasFocus());
        QCOMPARE(shownToolTip(pad->clearButton()), QStringLiteral("Clear"));
    }

    void theColumnIsCentredAndAtMost760Wide_data()
    {
        QTest::addColumn<int>("windowWidth");
        QTest::addColumn<int>("columnWidth");
        QTest::newRow("wide") << 1200 << 760;
        QTest::newRow("narrow") << 700 << 700;
    }

    void theColumnIsCentredAndAtMost760Wide()
    {
        QFETCH(int, windowWidth);
        QFETCH(int, columnWidth);
        m_view->resize(windowWidth, 620);
        QVERIFY(showView());
        const QWidget* column = m_view->column();
        const int viewport = m_view->scrollArea()->viewport()->width();
        QTRY_COMPARE(column->width(), qMin(columnWidth, viewport));
        QCOMPARE(column->x(), (viewport - column->width()) / 2);
    }

    // Tiled beside another window on a 1280-pixel output (sway's default split), with a scroll bar for the
    // rest of the column, the dashboard shows whole: with every warning at once, and with what sway and a
    // desktop whose custom shortcut toggles ask the user to add.
    void theDashboardStaysWholeTiledAt640_data()
    {
        QTest::addColumn<KeyboardAccess>("access");
        QTest::newRow("every warning") << KeyboardAccess{false, QStringLiteral("No X display."), false, {}};
        QTest::newRow("sway without lines")
            << KeyboardAccess{.granted = false,
                              .problem = LinuxWording::swayBindingsMissing(),
                              .compositorBindings = true,
                              .missing = KeyboardAccess::Missing::compositorLines};
        QTest::newRow("custom shortcut not used yet")
            << KeyboardAccess{false, LinuxWording::desktopCustomShortcut(), false, {}, true};
    }

    void theDashboardStaysWholeTiledAt640()
    {
        QFETCH(KeyboardAccess, access);
        showEveryWarning(access, 640);
        QVERIFY(m_view->scrollArea()->verticalScrollBar()->isVisible());
        const QStringList cut = cutOffWidgets(*m_view, bindingLineBlocks(*m_view));
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
        m_view.reset();
    }

    // Three windows tiled on a 1280-pixel output leave each 427 pixels, narrower than the column needs: it
    // scrolls sideways as well, so every control can be brought into view, and sway's lines stay whole.
    void theDashboardScrollsToEveryControlTiledAt427_data() { theDashboardStaysWholeTiledAt640_data(); }

    void theDashboardScrollsToEveryControlTiledAt427()
    {
        QFETCH(KeyboardAccess, access);
        showEveryWarning(access, 427);
        // The mode chips scroll sideways by the wheel and the arrow keys, with no bar.
        const QScrollArea* chipRow = m_view->findChild<ModePicker*>()->findChild<QScrollArea*>();
        QVERIFY(chipRow);
        const QStringList unreachable = unreachableWidgets(*m_view, {chipRow});
        QVERIFY2(unreachable.isEmpty(), qPrintable(unreachable.join(QStringLiteral("; "))));
        QScrollArea* area = m_view->scrollArea();
        QVERIFY(area->horizontalScrollBar()->isVisible());
        const QStringList outOfReach = controlsOutOfReach(*area, *m_view);
        QVERIFY2(outOfReach.isEmpty(), qPrintable(outOfReach.join(QStringLiteral("; "))));
        const QStringList broken = brokenBindingLines(*m_view);
        QVERIFY2(broken.isEmpty(), qPrintable(broken.join(u'\n')));
        m_view.reset();
    }

    void soundSettingsOpensAnInstalledProgramOrSaysWhatToDo()
    {
        const QByteArray path = qgetenv("PATH");
        const auto restorePath = qScopeGuard([&path] { qputenv("PATH", path); });
        FakeExecutables fakes;
        const QString arguments = fakes.path() + QStringLiteral("/arguments");
        qputenv("PATH", fakes.path().toLocal8Bit());
        qunsetenv("XDG_CURRENT_DESKTOP");
        state().setMicrophonePermissionStatus(QStringLiteral("denied"));
        QVERIFY(showView());
        PermissionWarnings* warnings = m_view->warnings();

        QTest::mouseClick(warnings->soundSettingsButton(), Qt::LeftButton);
        QVERIFY(warnings->soundSettingsNote()->isVisible());

        fakes.write(QStringLiteral("pavucontrol"), "echo \"$@\" > '" + arguments.toLocal8Bit() + "'\n");
        QTest::mouseClick(warnings->soundSettingsButton(), Qt::LeftButton);
        QVERIFY(!warnings->soundSettingsNote()->isVisible());
        QFile started(arguments);
        QTRY_VERIFY_WITH_TIMEOUT(started.exists() && started.size() > 0, limitMs);
        QVERIFY(started.open(QIODevice::ReadOnly));
        QCOMPARE(started.readAll(), QByteArray("--tab=4\n"));
    }
};

QTEST_MAIN(DashboardViewTest)
#include "tst_DashboardView.moc"
