// lumo-test-resource: lumo-instance
// lumo-test-resource: microphone
// lumo-test-resource: portal
// lumo-test-resource: former-keyring
// The real application on GNOME's compositor (Debian's mutter, headless): a Wayland desktop without the
// shortcuts portal of newer GNOME, layer surfaces or clipboard control, where the dictation runs from the
// custom shortcut's command `lumo --dictation toggle`. mutter focuses every window it maps, so the HUD must
// not be a window there: the application dictated into keeps the keyboard throughout.
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "TestMutter.h"
#include "TestWait.h"

#include "Platform/UserDefaults.h"
#include "Settings/LumoDefaultsKeys.h"

#include <QProcess>
#include <QTest>

using namespace ProviderMessages;

namespace {
const QByteArray apiKey = "gsk_mutter-end-to-end-key-0123456789";

// What a custom shortcut of the desktop runs.
bool toggle()
{
    QProcess lumo;
    lumo.start(QStringLiteral(LUMO_EXECUTABLE), {QStringLiteral("--dictation"), QStringLiteral("toggle")});
    return lumo.waitForFinished(TestWait::limitMs()) && lumo.exitStatus() == QProcess::NormalExit &&
           lumo.exitCode() == 0;
}
} // namespace

class MutterDictationEndToEndTest : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    TestMutter m_mutter;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<PacedMicrophone> m_microphone;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        QVERIFY2(m_mutter.start(), "needs mutter (scripts/bootstrap.sh installs it)");
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_server.setHandler([](const RecordedRequest& request) {
            return request.path.endsWith(QLatin1String("/audio/transcriptions"))
                       ? ScriptedResponse::json(200, transcriptBody(QStringLiteral("Hello from GNOME.")))
                       : ScriptedResponse::json(404, "{}");
        });
        m_microphone = std::make_unique<PacedMicrophone>();
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("XDG_CURRENT_DESKTOP", "GNOME");
        qputenv("WAYLAND_DISPLAY", m_mutter.display().toUtf8());
        for (const char* name : {"SWAYSOCK", "I3SOCK", "HYPRLAND_INSTANCE_SIGNATURE"}) {
            qunsetenv(name);
        }
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", apiKey);
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
    }

    void cleanupTestCase() { m_home.reset(); }

    // A dictation started and ended by the custom shortcut's command, the HUD's turn included: the target
    // never loses the keyboard (mutter would give it to any window of Lumo's that maps).
    void theTargetKeepsTheKeyboardWhileLumoDictates()
    {
        // Without a tray the main window is Lumo's way in, and mutter focuses it: the target comes after it.
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Keyboard access check (desktop shortcuts)")));
        TargetApplication target({QStringLiteral("LumoMutterTarget"), false, 0, m_mutter.display(), false});
        QVERIFY(target.start());

        QVERIFY(toggle());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Recording started")));
        // Speech before the recording has really begun would be lost, as it would with a person.
        QTest::qWait(400);
        m_microphone->play(TestMicrophone::sine(16000));
        QTest::qWait(1200);
        QVERIFY(toggle());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved.")));
        QCOMPARE(target.focusLosses(), std::optional(0));
        QVERIFY(lumo.terminate());
    }
};

QTEST_MAIN(MutterDictationEndToEndTest)
#include "tst_MutterDictationEndToEnd.moc"
