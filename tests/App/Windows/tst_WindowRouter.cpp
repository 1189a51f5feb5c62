// The windows the application opens, over the real core (temporary home, a keyring service of its own, a
// desktop of fakes): the settings window's on-device model section shows the core's warm-up state and its
// "Try again" asks the core to prepare the model again; the main window is freed when closed, and a reinsert
// asked for in it still lands; what the style drew for the windows goes with the last of them, and opening
// and closing every window again and again holds no more memory than the first time.

// Qt's own hook for tests of its pixmap cache: how much it holds.
#define Q_TEST_QPIXMAPCACHE
#include <QPixmapCache>

#include "AppCore.h"
#include "Core/AppState.h"
#include "Core/DiagnosticsLog.h"
#include "Dashboard/History/HistoryRow.h"
#include "Dashboard/History/HistorySection.h"
#include "Dashboard/History/ReinsertOnReturn.h"
#include "Onboarding/OnboardingStep.h"
#include "Onboarding/OnboardingView.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/LumoSettingsStore.h"
#include "SettingsWindow/LumoSettingsDraftHolder.h"
#include "SettingsWindow/Sections/IntelligencePage.h"
#include "SettingsWindow/Sections/ModeEditorDialog.h"
#include "SettingsWindow/SettingsWindow.h"
#include "Theme/KMTheme.h"
#include "Theme/ToggleSwitch.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/WindowRouter.h"

#include "AppCoreInternals.h"

#include "HeapCounter.h"
#include "RunningCore.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestWait.h"
#include "TidyMode.h"
#include "TinyWhisperModel.h"

#include "Platform/UserDefaults.h"

#include <QGuiApplication>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer's own count (its allocator takes the place of the one the heap counter wraps); the
// compiler ships no header that declares it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {
std::unique_ptr<AppCore> makeCore()
{
    return std::make_unique<AppCore>(
        TestDesktop().make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                                 .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))});
}
bool logged(const AppCore& core, const QString& message)
{
    const QList<AppDebugLogEntry>& entries = core.state().debugLogEntries();
    return std::any_of(entries.cbegin(), entries.cend(),
                       [&](const AppDebugLogEntry& entry) { return entry.message == message; });
}

// The bytes that the program's allocations hold now: counted allocation by allocation, so that what the
// allocator keeps aside for later allocations does not count.
qint64 heapInUse()
{
#if defined(__SANITIZE_ADDRESS__)
    return qint64(__sanitizer_get_current_allocated_bytes());
#else
    return HeapCounter::liveBytes();
#endif
}

bool isGone(const QList<QPointer<QWidget>>& windows)
{
    return std::all_of(windows.cbegin(), windows.cend(),
                       [](const QPointer<QWidget>& window) { return window.isNull(); });
}

// Shows the window and draws it as the screen would.
bool drawn(QWidget* window)
{
    if (!QTest::qWaitForWindowExposed(window, TestWait::limitMs())) {
        return false;
    }
    window->grab();
    return true;
}

// What a user may open in a session, each drawn on every page it has: the first-run guide's steps in the main
// window, then the dashboard in its place, the settings window's pages and the editor of a mode of the
// user's own, and the diagnostics; then every window is closed, and what the style drew for them goes too.
bool openAndCloseEveryWindow(WindowRouter& router, int ownModeIndex)
{
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), false);
    router.showMainWindow();
    auto* guide = router.mainWindow()->findChild<OnboardingView*>();
    if (guide == nullptr) {
        return false;
    }
    guide->setTransitionDuration(0);
    for (const OnboardingStep step : allOnboardingSteps) {
        guide->goTo(step);
        if (!drawn(router.mainWindow())) {
            return false;
        }
    }
    UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    if (!drawn(router.mainWindow())) {
        return false;
    }

    router.showSettings();
    auto* settings = qobject_cast<SettingsWindow*>(router.settingsWindow());
    for (const LumoSettingsSection section : allSettingsSections()) {
        settings->setSelectedSection(section);
        if (!drawn(settings)) {
            return false;
        }
    }
    auto* intelligence = settings->findChild<IntelligencePage*>();
    intelligence->openModeEditor(ownModeIndex);
    if (intelligence->modeEditor() == nullptr || !drawn(intelligence->modeEditor())) {
        return false;
    }
    intelligence->modeEditor()->accept();

    router.showDiagnostics();
    if (!drawn(router.diagnosticsWindow())) {
        return false;
    }

    const QList<QPointer<QWidget>> windows{router.mainWindow(), router.settingsWindow(),
                                           router.diagnosticsWindow()};
    for (const QPointer<QWidget>& window : windows) {
        window->close();
    }
    return QTest::qWaitFor([&] { return isGone(windows) && QPixmapCache::totalUsed() == 0; },
                           TestWait::limitMs());
}

// The diagnostics log keeps its newest lines only, and until it is full each opening of the settings window
// adds the lines of a reload (the window checks the dictation key again): the log is filled with what one
// round of windows writes to it, so that each later round replaces as many lines of the same length as it
// adds.
bool fillLogWithARoundsLines(AppCore& core, WindowRouter& router, int ownModeIndex)
{
    QSet<QUuid> before;
    for (const AppDebugLogEntry& entry : core.state().debugLogEntries()) {
        before.insert(entry.id);
    }
    if (!openAndCloseEveryWindow(router, ownModeIndex)) {
        return false;
    }
    QStringList written;
    for (const AppDebugLogEntry& entry : core.state().debugLogEntries()) {
        if (!before.contains(entry.id)) {
            written.prepend(entry.message);
        }
    }
    if (written.isEmpty()) {
        return false;
    }
    while (core.state().debugLogEntries().size() < DiagnosticsLog::capacity ||
           !written.contains(core.state().debugLogEntries().constLast().message)) {
        for (const QString& message : written) {
            // A text of its own, as each round's line has: a copy would share the first round's.
            core.log().log(QString(message.constData(), message.size()));
        }
    }
    return true;
}
} // namespace

class WindowRouterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Closing the main window deletes it with its dashboard and rows; the user often goes back to the
    // application to paste into by closing it, and the reinsert asked for just before still lands there.
    void closedMainWindowIsFreedAndItsReinsertStillLands()
    {
        const TemporaryHome home;
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        const std::unique_ptr<AppCore> core = makeCore();
        DictationHistoryItem item;
        item.id = QUuid::createUuid();
        item.rawTranscript = QStringLiteral("said once");
        item.createdAt = QDateTime::currentDateTimeUtc();
        AppCoreInternals::state(*core).setHistoryItems({item});
        {
            LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(*core, updates);
            router.showMainWindow();
            const QPointer<QWidget> window = router.mainWindow();
            QVERIFY(QTest::qWaitForWindowActive(window, TestWait::limitMs()));
            auto* section = window->findChild<HistorySection*>();
            QVERIFY(section);
            QTRY_COMPARE(section->shownRows().size(), 1);
            Q_EMIT section->shownRows().constFirst()->reinsertRequested();
            QVERIFY(router.reinsert().waiting());

            window->close();
            QTRY_VERIFY(window.isNull());
            QTRY_COMPARE(QGuiApplication::focusWindow(), nullptr);
            // As the X11 platform tells when another application takes the focus.
            Q_EMIT qApp->focusWindowChanged(nullptr);
            QCOMPARE(core->state().lastTranscript(), QStringLiteral("said once"));
            QVERIFY(!router.reinsert().waiting());
        }
        core->shutdown();
    }

    // The style keeps the controls it draws (buttons, lists, scroll bars) in the pixmap cache, keyed by the
    // palettes of the window they are in; a window made anew has palettes of its own, so once the windows are
    // closed their drawings could only pile up, one set per window opened, until the cache's limit of
    // several megabytes.
    void closingTheLastWindowLetsGoOfWhatTheStyleDrew()
    {
        const TemporaryHome home;
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        const std::unique_ptr<AppCore> core = makeCore();
        {
            LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(*core, updates);
            QPixmapCache::clear();
            router.showMainWindow();
            router.showSettings();
            router.showDiagnostics();
            const QList<QPointer<QWidget>> windows{router.mainWindow(), router.settingsWindow(),
                                                   router.diagnosticsWindow()};
            for (const QPointer<QWidget>& window : windows) {
                QVERIFY(QTest::qWaitForWindowExposed(window, TestWait::limitMs()));
                window->grab();
            }
            QVERIFY(QPixmapCache::totalUsed() > 0);

            for (const QPointer<QWidget>& window : windows) {
                window->close();
            }
            QTRY_VERIFY(std::all_of(windows.cbegin(), windows.cend(),
                                    [](const QPointer<QWidget>& window) { return window.isNull(); }));
            QTRY_COMPARE_WITH_TIMEOUT(QPixmapCache::totalUsed(), 0, TestWait::limitMs());
        }
        core->shutdown();
    }

    // Someone who opens and closes the windows all day keeps Lumo no larger than after the first times: what
    // a window left behind once closed (the names under which the style keeps its drawings of controls
    // with a palette of their own, or of an icon's picture) would add up over a session that runs for weeks.
    void everyWindowOpenedAgainHoldsNoMoreMemory()
    {
        const TemporaryHome home;
        // As the application starts: its appearance applied to every window.
        KMTheme::apply(KMAppearance::light);
        LumoAppSettings settings = LumoAppSettings::defaults();
        const DictationMode own = tidyMode(std::nullopt);
        settings.modes.append(own);
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
        const std::unique_ptr<AppCore> core = makeCore();
        QList<DictationHistoryItem> history;
        for (int index = 0; index < 50; ++index) {
            DictationHistoryItem item;
            item.id = QUuid::createUuid();
            item.rawTranscript = QStringLiteral("Dictated sentence number %1.").arg(index);
            item.createdAt = QDateTime::currentDateTimeUtc().addSecs(-60 * index);
            history.append(item);
        }
        AppCoreInternals::state(*core).setHistoryItems(history);
        const int ownModeIndex = int(core->state().settings().modes.size()) - 1;
        QCOMPARE(core->state().settings().modes.at(ownModeIndex).id, own.id);
        {
            LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(*core, updates);
            QVERIFY(fillLogWithARoundsLines(*core, router, ownModeIndex));
            // The first rounds fill what is made once and kept (fonts, the style's own tables), and the
            // tables of the accessibility bridge grow to the most windows they held at once.
            for (int round = 0; round < 10; ++round) {
                QVERIFY(openAndCloseEveryWindow(router, ownModeIndex));
            }
            QList<qint64> held;
            for (int round = 0; round < 20; ++round) {
                QVERIFY(openAndCloseEveryWindow(router, ownModeIndex));
                // Qt's font cache keeps the closed windows' fonts (about 46 KB) until its timer finds the
                // cache over its bound, which happens sooner or later in a round depending on how busy the
                // machine is: it is emptied before each count, so that what is counted is what the windows
                // left behind.
                QFont::cleanup();
                held.append(heapInUse());
            }
            // Five rounds at each end, each five taken by its middle: what the allocator's users keep for a
            // while (the accessibility bus's messages) comes and goes.
            const auto middle = [](QList<qint64> rounds) {
                std::sort(rounds.begin(), rounds.end());
                return rounds.at(rounds.size() / 2);
            };
            const qint64 grown = middle(held.last(5)) - middle(held.first(5));
            QStringList eachRound;
            for (const qint64 bytes : held) {
                eachRound.append(QString::number(bytes - held.constFirst()));
            }
            QVERIFY2(grown < 10 * 1024,
                     qPrintable(QStringLiteral("%1 bytes more after 15 more rounds (after each round: %2)")
                                    .arg(grown)
                                    .arg(eachRound.join(u' '))));
        }
        core->shutdown();
    }

    // The on-device model downloaded while it is the chosen one already changes no setting; its warm-up
    // starts all the same, so the first dictation does not pay for loading it.
    void aDownloadedModelThatIsChosenAlreadyIsWarmed()
    {
        const TemporaryHome home;
        LumoAppSettings settings = LumoAppSettings::defaults();
        settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
        const RunningCore core = startCore(QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                               .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        QCOMPARE(core->state().whisperKitWarmState(), WhisperKitWarmState::notNeeded());
        LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
        WindowRouter router(*core, updates);
        QList<WhisperKitWarmState::Kind> seen;
        connect(&core->state(), &AppState::whisperKitWarmStateChanged, this,
                [&] { seen.append(core->state().whisperKitWarmState().kind()); });

        // What a finished download leaves on disk, and its announcement.
        QVERIFY(TinyWhisperModel::installStandIn(settings.whisperKitModel));
        Q_EMIT WhisperKitModelDownloads::shared().succeeded(settings.whisperKitModel);
        QTRY_VERIFY_WITH_TIMEOUT(!seen.isEmpty(), TestWait::limitMs());
        QCOMPARE(seen.constFirst(), WhisperKitWarmState::Kind::warming);
    }

    void settingsFollowTheWarmUpAndRetryThroughTheCore()
    {
        const TemporaryHome home;
        AppCore core(TestDesktop().make(),
                     AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))});
        LumoAppSettings settings = core.state().settings();
        settings.speechBackend = LumoSpeechBackendChoice::localWhisperKit;
        AppCoreInternals::state(core).setSettings(settings);
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
        AppCoreInternals::state(core).setWhisperKitWarmState(
            WhisperKitWarmState::failed(QStringLiteral("boom")));

        {
            LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(core, updates);
            router.showSettings();
            auto* window = qobject_cast<SettingsWindow*>(router.settingsWindow());
            QVERIFY(window);
            window->setSelectedSection(LumoSettingsSection::engine);
            auto* retry = window->findChild<QPushButton*>(QStringLiteral("retryPrewarmButton"));
            QVERIFY(retry);
            // The model is not on disk here, so the button is not on screen; its wiring is what counts: the
            // configuration it runs finds no model to warm, and says so.
            QSignalSpy warmStates(&core.state(), &AppState::whisperKitWarmStateChanged);
            retry->click();
            QCOMPARE(warmStates.size(), 1);
            QCOMPARE(core.state().whisperKitWarmState(), WhisperKitWarmState::notNeeded());
            QVERIFY(core.state().engineSetupProblem());
        }
        core.shutdown();
    }

    // Whoever opens the settings on a page (the menu, the dashboard, the HUD, the command line) finds the
    // window on that page, whether it is new or was open already.
    void theSettingsOpenOnThePageAskedFor()
    {
        const TemporaryHome home;
        const std::unique_ptr<AppCore> core = makeCore();
        {
            LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(*core, updates);
            router.showSettingsSection(LumoSettingsSection::engine);
            auto* window = qobject_cast<SettingsWindow*>(router.settingsWindow());
            QVERIFY(window && window->isVisible());
            QCOMPARE(window->selectedSection(), LumoSettingsSection::engine);
            router.showSettingsSection(LumoSettingsSection::intelligence);
            QCOMPARE(router.settingsWindow(), window);
            QCOMPARE(window->selectedSection(), LumoSettingsSection::intelligence);
            QCOMPARE(window->findChild<QStackedWidget*>(QStringLiteral("settingsPages"))
                         ->currentWidget()
                         ->objectName(),
                     QStringLiteral("settingsPage.intelligence"));
        }
        core->shutdown();
    }

    // A setting changed in the settings window while a dictation runs, then a mode picked from the menu
    // before the dictation ends: both stay, in the stored record and in the settings in force once the
    // deferred reload has run. The mode's write must not start from settings that predate the edit.
    void anEditDuringADictationSurvivesAModePickedFromTheMenu()
    {
        const TemporaryHome home;
        const RunningCore core = startCore(QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                               .arg(QUuid::createUuid().toString(QUuid::WithoutBraces)));
        LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
        WindowRouter router(*core, updates);
        router.showSettings();
        auto* window = qobject_cast<SettingsWindow*>(router.settingsWindow());
        QVERIFY(window);
        auto* playSounds = window->findChild<ToggleSwitch*>(QStringLiteral("playSoundsSwitch"));
        QVERIFY(playSounds);
        QVERIFY(core->state().settings().playSounds);

        AppCoreInternals::state(*core).setRecording(true);
        QTest::mouseClick(playSounds, Qt::LeftButton);
        const DictationMode clean =
            *std::find_if(core->state().settings().modes.cbegin(), core->state().settings().modes.cend(),
                          [](const DictationMode& mode) { return mode.id == DictationMode::cleanModeID(); });
        core->selectMode(clean);
        const QString deferred = QStringLiteral("Configuration reload deferred — dictation in progress");
        QTRY_VERIFY_WITH_TIMEOUT(logged(*core, deferred), TestWait::limitMs());

        const LumoAppSettings stored = LumoSettingsStore().load();
        QCOMPARE(stored.selectedModeID, clean.id);
        QCOMPARE(stored.playSounds, false);
        // The reload waited for the dictation's end, and comes by itself once it has ended.
        AppCoreInternals::state(*core).setRecording(false);
        QTRY_VERIFY_WITH_TIMEOUT(logged(*core, QStringLiteral("Running deferred configuration reload")),
                                 TestWait::limitMs());
        QCOMPARE(core->state().settings().selectedModeID, clean.id);
        QCOMPARE(core->state().settings().playSounds, false);
        QCOMPARE(window->draft().draft().playSounds, false);
        QCOMPARE(window->draft().draft().selectedModeID, clean.id);
    }
};

QTEST_MAIN(WindowRouterTest)
#include "tst_WindowRouter.moc"
