// lumo-test-resource: microphone
// lumo-test-resource: portal
// The permissions step's poll against the private sound server: taking the microphone away
// and giving it back is seen without any action in the guide, a microphone that arrives asks the application
// to reload (so the dictation key is installed before the first dictation), and the poll stops with the step.
// On a Wayland desktop without the shortcuts portal (the test bus has none) whose custom shortcuts toggle,
// the step says what to bind and lets the user go on.
#include "Core/AppState.h"
#include "LinuxWording.h"
#include "Onboarding/OnboardingControls.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/GrowFade.h"
#include "Onboarding/Steps/PermissionRow.h"
#include "Onboarding/Steps/PermissionsStep.h"
#include "SettingsWindow/Sections/CompositorBindingRow.h"
#include "SettingsWindow/Sections/KeyHandOverHelp.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/KMMotion.h"
#include "Theme/ProminentButton.h"

#include "RunningCore.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"

#include "Platform/Keyring.h"
#include "TestWait.h"

#include <QScopeGuard>
#include <QTest>
#include <QTimer>

namespace {
constexpr int waitMs = 60000; // an event awaited, never a deadline raced

// The module of the test microphone, as scripts/test.sh loads it.
QStringList microphoneModule()
{
    return {QStringLiteral("module-pipe-source"),
            QStringLiteral("source_name=lumo_mic"),
            QStringLiteral("file=") + TestMicrophone::fifo(),
            QStringLiteral("format=s16le"),
            QStringLiteral("rate=16000"),
            QStringLiteral("channels=1")};
}

std::optional<QString> loadedMicrophoneModule()
{
    const std::optional<QString> modules =
        TestMicrophone::pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")});
    for (const QString& line : modules.value_or(QString()).split(u'\n')) {
        if (line.contains(QStringLiteral("module-pipe-source")) &&
            line.contains(QStringLiteral("source_name=lumo_mic"))) {
            return line.section(u'\t', 0, 0);
        }
    }
    return std::nullopt;
}

bool plugMicrophoneIn()
{
    if (!loadedMicrophoneModule() &&
        !TestMicrophone::pactl(QStringList{QStringLiteral("load-module")} + microphoneModule())) {
        return false;
    }
    return TestMicrophone::pactl({QStringLiteral("set-default-source"), QStringLiteral("lumo_mic")})
        .has_value();
}

qsizetype reloads(const AppCore& core)
{
    qsizetype count = 0;
    for (const AppDebugLogEntry& entry : core.state().debugLogEntries()) {
        count += entry.message == QLatin1String("Reloading configuration") ? 1 : 0;
    }
    return count;
}
} // namespace

class OnboardingPermissionsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    QString m_service;

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_service = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
    }

    // Whatever happened, the next test finds the microphone where scripts/test.sh put it.
    void cleanup()
    {
        QVERIFY(plugMicrophoneIn());
        for (const LumoCredentialProvider provider : LumoCredentialProviders::all()) {
            Keyring::remove(m_service, LumoCredentialProviders::account(provider));
        }
        m_home.reset();
    }

    // A grant's check mark grows in and shrinks away along the step's spring; at once while the desktop asks
    // for reduced motion.
    void theCheckMarkGrowsInAndOut_data()
    {
        QTest::addColumn<bool>("reduced");
        QTest::newRow("moving") << false;
        QTest::newRow("reduced motion") << true;
    }

    void theCheckMarkGrowsInAndOut()
    {
        QFETCH(bool, reduced);
        KMMotion::instance().setReduced(reduced);
        const auto restore = qScopeGuard([] { KMMotion::instance().setReduced(false); });
        PermissionRow row(QStringLiteral("mic.fill"), QStringLiteral("Microphone"), QStringLiteral("Why"),
                          new QWidget);
        row.show();
        QVERIFY(QTest::qWaitForWindowExposed(&row, TestWait::limitMs()));
        auto* mark = row.findChild<QWidget*>(QStringLiteral("grantedMark"));
        auto* fade = mark->findChild<GrowFade*>();
        QVERIFY(mark->isHidden());
        row.setGranted(true);
        QVERIFY(mark->isVisible());
        QCOMPARE(fade->isRunning(), !reduced);
        QTRY_VERIFY(!fade->isRunning());
        row.setGranted(false);
        // Shrinking away, it stays until it is gone.
        QCOMPARE(mark->isVisible(), !reduced);
        QTRY_VERIFY(mark->isHidden());
    }

    void thePollFollowsTheMicrophoneWhileTheStepIsShown()
    {
        const RunningCore core = startCore(m_service);
        WhisperKitModelDownloads downloads(WhisperKitModelDownloads::Source::standard());
        OnboardingView view(*core, downloads);
        OnboardingSteps::addAll(view);
        view.setTransitionDuration(0);
        view.show();
        view.goTo(OnboardingStep::permissions);
        auto* step = static_cast<PermissionsStep*>(view.page(OnboardingStep::permissions));
        auto* primary = view.controls()->primaryButton();
        auto* microphone = view.findChild<PermissionRow*>(QStringLiteral("microphoneRow"));
        QVERIFY(step->pollTimer()->isActive());
        QVERIFY(view.viewState().accessibilityGranted());
        QVERIFY(microphone->isGranted());
        QVERIFY(primary->isEnabled());

        const std::optional<QString> module = loadedMicrophoneModule();
        QVERIFY(module);
        QVERIFY(TestMicrophone::pactl({QStringLiteral("unload-module"), *module}));
        QTRY_VERIFY_WITH_TIMEOUT(!microphone->isGranted(), waitMs);
        QVERIFY(!primary->isEnabled());
        QVERIFY(!microphone->actions()->isHidden());

        const qsizetype reloadsBefore = reloads(*core);
        QVERIFY(plugMicrophoneIn());
        QTRY_VERIFY_WITH_TIMEOUT(primary->isEnabled(), waitMs);
        QVERIFY(microphone->isGranted());
        QTRY_VERIFY_WITH_TIMEOUT(reloads(*core) > reloadsBefore, waitMs);
        QCOMPARE(core->state().microphonePermissionStatus(), QStringLiteral("authorized"));

        view.goTo(OnboardingStep::engine);
        QVERIFY(!step->pollTimer()->isActive());
        view.goTo(OnboardingStep::permissions);
        QVERIFY(step->pollTimer()->isActive());
        view.hide();
        QVERIFY(!step->pollTimer()->isActive());
    }

    // Nothing tells whether the user bound the command before it is used: the step shows the command to bind,
    // ready to copy, claims nothing, and lets the user go on; its first use ticks the row, and the status
    // names the shortcut rather than a key the desktop never hands over.
    void aDesktopWhoseShortcutTogglesLetsTheGuideGoOnWithTheCommand()
    {
        // An engine that can work, so that the status is the key's.
        qputenv("GROQ_API_KEY", "gsk_permissions-test-key-0123456789");
        const auto unsetKey = qScopeGuard([] { qunsetenv("GROQ_API_KEY"); });
        TestDesktop desktop;
        desktop.portalShortcuts = true;
        desktop.shortcutsCompositor = WaylandCompositor::other;
        const RunningCore core = startCore(m_service, desktop);
        QTRY_VERIFY_WITH_TIMEOUT(core->keyboardAccess().customShortcut, waitMs);
        WhisperKitModelDownloads downloads(WhisperKitModelDownloads::Source::standard());
        OnboardingView view(*core, downloads);
        OnboardingSteps::addAll(view);
        view.setTransitionDuration(0);
        view.show();
        view.goTo(OnboardingStep::permissions);
        auto* access = view.findChild<PermissionRow*>(QStringLiteral("keyboardAccessRow"));
        auto* help = view.findChild<KeyHandOverHelp*>(QStringLiteral("keyHandOverHelp"));
        auto* listening = view.findChild<QWidget*>(QStringLiteral("listeningLine"));
        QTRY_VERIFY_WITH_TIMEOUT(view.viewState().microphoneGranted(), waitMs);
        QVERIFY(!access->isGranted());
        QVERIFY(!listening->isVisible());
        QVERIFY(help->isVisible());
        QVERIFY(help->customShortcut()->isVisible());
        QVERIFY(!help->swayLines()->isVisible());
        QCOMPARE(help->customShortcut()->lines(),
                 QStringList{KeyHandOverHelp::toggleCommand(KeyHandOverHelp::runningLumoCommand())});
        QVERIFY(view.controls()->primaryButton()->isEnabled());
        QVERIFY(core->state().statusMessage().contains(QLatin1String("lumo --dictation toggle")));

        core->noteKeyBindingUsed();
        QTRY_VERIFY_WITH_TIMEOUT(access->isGranted(), waitMs);
        QVERIFY(!help->isVisible());
        QVERIFY(listening->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(core->state().statusMessage(), LinuxWording::customShortcutReady(), waitMs);
        view.hide();
    }
};

QTEST_MAIN(OnboardingPermissionsTest)
#include "tst_OnboardingPermissions.moc"
