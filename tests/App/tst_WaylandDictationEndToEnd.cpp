// lumo-test-resource: lumo-instance
// lumo-test-resource: microphone
// lumo-test-resource: wayland
// lumo-test-resource: portal
// The real application on a Wayland session (the test services' headless sway) dictating into a Wayland
// client: the session says Wayland while an X display is there too, as with Xwayland, and nothing of X11
// may be used. Sway offers no global-shortcuts portal, so the dictation key is the user's compositor
// binding running `lumo --dictation press` and `release`; the test runs those commands itself (a binding's
// command runs inside sway's user namespace, which cannot reach the test's session bus).
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "TestSway.h"
#include "TestWait.h"

#include "DictationHistory/DictationHistoryStore.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using Formats = QMap<QString, QByteArray>;
using namespace ProviderMessages;

namespace {
const QByteArray apiKey = "gsk_wayland-end-to-end-key-0123456789";
const QString transcript = QStringLiteral("Hello from the Wayland session.");
const QString targetID = QStringLiteral("LumoWaylandTarget");
const Formats userCopy{{QStringLiteral("text/plain"), "the user's copy"},
                       {QStringLiteral("text/html"), "<b>the user's</b> copy"}};

// The user's formats as another program reads them from the clipboard now.
Formats userFormats()
{
    Formats found;
    const QStringList offered = TestSway::pasteTypes();
    for (auto format = userCopy.begin(); format != userCopy.end(); ++format) {
        if (offered.contains(format.key())) {
            found.insert(format.key(), TestSway::paste(format.key()).value_or("(unreadable)"));
        }
    }
    return found;
}

// What a compositor binding runs.
bool dictationCommand(const QString& action)
{
    QProcess lumo;
    lumo.start(QStringLiteral(LUMO_EXECUTABLE), {QStringLiteral("--dictation"), action});
    return lumo.waitForFinished(TestWait::limitMs()) && lumo.exitStatus() == QProcess::NormalExit &&
           lumo.exitCode() == 0;
}
} // namespace

class WaylandDictationEndToEndTest : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<PacedMicrophone> m_microphone;
    std::unique_ptr<LumoProcess> m_lumo;

    static qsizetype logCount(const QString& message) { return LumoProcess::logMessages().count(message); }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSway::isRunning(), "needs the sway of scripts/test.sh");
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_server.setHandler([](const RecordedRequest& request) {
            if (!request.path.endsWith(QLatin1String("/audio/transcriptions"))) {
                return ScriptedResponse::json(404, "{}");
            }
            return ScriptedResponse::json(200, transcriptBody(transcript));
        });
        m_microphone = std::make_unique<PacedMicrophone>();
        // The session Lumo is started in: Wayland, with an X display beside it as Xwayland would give.
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("WAYLAND_DISPLAY", TestSway::display().toUtf8());
        qputenv("SWAYSOCK", TestSway::ipcSocket().toUtf8());
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", apiKey);
    }

    void cleanup()
    {
        if (m_lumo) {
            QVERIFY(m_lumo->terminate());
            m_lumo.reset();
        }
        m_home.reset();
    }

    // The text lands in the focused Wayland window through the clipboard and the virtual keyboard, the
    // user's clipboard comes back with every format, the history names the target by its app_id, and the
    // target keeps the keyboard throughout (the HUD is a layer surface, never focused).
    void dictationLandsInTheWaylandTarget()
    {
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(m_lumo->start());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Hotkey handed over by the desktop")));
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(target.start());
        QVERIFY(TestSway::focus(targetID));
        QVERIFY(target.copy(userCopy));

        const qsizetype recordings = logCount(QStringLiteral("Recording started"));
        QVERIFY(dictationCommand(QStringLiteral("press")));
        QVERIFY(QTest::qWaitFor([&] { return logCount(QStringLiteral("Recording started")) > recordings; },
                                TestWait::limitMs()));
        // Speech before the recording has really begun would be lost, as it would with a person.
        QTest::qWait(400);
        m_microphone->play(TestMicrophone::sine(16000));
        QTest::qWait(1200);
        QCOMPARE(TestSway::focusedAppID(), targetID);
        QVERIFY(dictationCommand(QStringLiteral("release")));

        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(userFormats(), userCopy, TestWait::limitMs());
        QCOMPARE(TestSway::focusedAppID(), targetID);

        QFile history(DictationHistoryStore::defaultFilePath());
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QByteArray stored = history.readAll();
        QVERIFY(stored.contains(transcript.toUtf8()));
        QVERIFY(stored.contains(targetID.toUtf8()));
        const QStringList log = LumoProcess::logMessages();
        QVERIFY(log.contains(QStringLiteral("Inserted transcript using cursor paste")));
        QVERIFY(!log.join(u'\n').contains(transcript));
    }
};

QTEST_MAIN(WaylandDictationEndToEndTest)
#include "tst_WaylandDictationEndToEnd.moc"
