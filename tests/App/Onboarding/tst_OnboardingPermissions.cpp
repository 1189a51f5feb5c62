// lumo-test-resource: microphone
// The permissions step's poll against the private sound server: taking the microphone away
// and giving it back is seen without any action in the guide, a microphone that arrives asks the application
// to reload (so the dictation key is installed before the first dictation), and the poll stops with the step.
#include "Core/AppState.h"
#include "Onboarding/OnboardingControls.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Onboarding/OnboardingViewState.h"
#include "Onboarding/Steps/PermissionRow.h"
#include "Onboarding/Steps/PermissionsStep.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/ProminentButton.h"

#include "RunningCore.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"

#include "Platform/Keyring.h"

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
};

QTEST_MAIN(OnboardingPermissionsTest)
#include "tst_OnboardingPermissions.moc"
