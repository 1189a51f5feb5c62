// lumo-test-resource: wayland
// lumo-test-resource: portal
// The dictation key as the windows speak of it under the test services' real sway, whose key bindings reach
// Lumo over its IPC socket (here through a relay that the test can make fail), with no desktop portal: the
// status line, the dashboard's key row, its warnings and its Try it, and the settings' dictation page give
// one state of the key, and one reason while it does not work. The real application core and windows in a
// temporary home, with a desktop of fakes besides the key and a loopback engine.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Dashboard/DashboardHeader.h"
#include "Dashboard/DashboardView.h"
#include "Dashboard/PermissionWarnings.h"
#include "Dashboard/Scratchpad.h"
#include "LinuxWording.h"
#include "Settings/CompositorBindingLines.h"
#include "Settings/LumoDefaultsKeys.h"
#include "SettingsWindow/Sections/KeyHandOverHelp.h"
#include "Theme/LineClampLabel.h"
#include "Theme/SymbolLabel.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/MainWindow.h"
#include "Windows/WindowRouter.h"

#include "FinishedStream.h"
#include "HttpTestServer.h"
#include "ProviderMessages.h"
#include "SwayIpcRelay.h"
#include "SwayKeyboard.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestMicrophone.h"
#include "TestSway.h"
#include "TestWait.h"

#include "Dictation/DictationAudioRecorder.h"
#include "Platform/UserDefaults.h"

#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QUuid>

using namespace ProviderMessages;

namespace {
const QString transcript = QStringLiteral("Hello from sway.");

// What the windows say of the key.
struct KeyTexts {
    QString status;
    QString keyRow;
    QString tryIt;
    // The dashboard shows sway's lines to add.
    bool lines = false;
    QString settings;

    bool operator==(const KeyTexts&) const = default;
};

char* toString(const KeyTexts& texts)
{
    return QTest::toString(QStringLiteral("status: %1 | key row: %2 | Try it: %3 | lines: %4 | settings: %5")
                               .arg(texts.status, texts.keyRow, texts.tryIt,
                                    texts.lines ? QStringLiteral("shown") : QStringLiteral("hidden"),
                                    texts.settings));
}

// Every recording hears a short tone.
std::unique_ptr<DictationAudioRecorder> toneRecorder(std::function<void(double)>, DiagnosticSink)
{
    return std::make_unique<ClosureDictationAudioRecorder>(
        []() -> QCoro::Task<void> { co_return; },
        []() -> QCoro::Task<SpeechToTextAudio> {
            co_return SpeechToTextAudio::pcm16Stream(finishedStream({TestMicrophone::sine(8000)}), 16000);
        });
}
} // namespace

class DictationKeyStateUnderSwayTest : public QObject {
    Q_OBJECT

    HttpTestServer m_engine;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<SwayIpcRelay> m_relay;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<LumoUpdateModel> m_updates;
    std::unique_ptr<WindowRouter> m_router;

    const AppState& state() const { return m_core->state(); }

    // The core with sway's bindings through the relay, and the dashboard and the settings on screen.
    bool startLumo()
    {
        TestDesktop desktop;
        desktop.portalShortcuts = true;
        desktop.shortcutsCompositor = WaylandCompositor::sway;
        desktop.swaySocket = m_relay->socketPath();
        AppCoreOptions options;
        options.credentialService = QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces));
        options.makeRecorder = &toneRecorder;
        m_core = std::make_unique<AppCore>(desktop.make(), options);
        QSignalSpy finished(m_core.get(), &AppCore::bootstrapFinished);
        m_core->start();
        if (!finished.wait(TestWait::limitMs())) {
            return false;
        }
        m_updates = std::make_unique<LumoUpdateModel>(QUrl(), QVersionNumber(1, 0));
        m_router = std::make_unique<WindowRouter>(*m_core, *m_updates);
        m_router->showMainWindow();
        m_router->showSettings();
        return QTest::qWaitFor([this] { return state().dictationSession() != nullptr; }, TestWait::limitMs());
    }

    KeyTexts shown() const
    {
        const DashboardView* dashboard = static_cast<MainWindow*>(m_router->mainWindow())->dashboard();
        const auto* settings =
            m_router->settingsWindow()->findChild<SymbolLabel*>(QStringLiteral("accessibilityStatus"));
        const bool granted = m_core->keyboardAccess().granted;
        return KeyTexts{dashboard->header()->statusLabel()->text(), dashboard->header()->keyHint()->text(),
                        dashboard->scratchpad()->placeholder()->text(),
                        dashboard->warnings()->handOverHelp()->isVisibleTo(dashboard->warnings()),
                        granted ? QString() : settings->text()};
    }

    bool historySaved(qsizetype count) const
    {
        return QTest::qWaitFor([&] { return state().historyItems().size() == count; }, TestWait::limitMs());
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSway::isRunning(), "needs the sway of scripts/test.sh");
        qputenv("LUMO_GROQ_API_ROOT", m_engine.baseUrl().toString().toUtf8());
        m_engine.setDefaultResponse(ScriptedResponse::json(200, transcriptBody(transcript)));
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", "gsk_test-key-0123456789abcdef");
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        m_relay = std::make_unique<SwayIpcRelay>(TestSway::ipcSocket());
        QVERIFY(m_relay->isListening());
    }

    void cleanup()
    {
        m_router.reset();
        m_updates.reset();
        if (m_core) {
            m_core->shutdown();
            m_core.reset();
        }
        m_relay.reset();
        m_home.reset();
    }

    // sway without Lumo's lines, and a dictation started and ended by `lumo --dictation toggle` typed in a
    // terminal: the command says nothing of the key, and when the dictation is over the status still says
    // what the key needs, as every other place does, rather than naming it as the key to hold.
    void aDictationByCommandLeavesTheKeysNeedSaid()
    {
        QVERIFY(startLumo());
        QTRY_COMPARE_WITH_TIMEOUT(m_core->keyboardAccess().problem, LinuxWording::swayBindingsMissing(),
                                  TestWait::limitMs());

        for (int command = 0; command < 2; ++command) {
            m_core->noteKeyBindingUsed();
            m_core->toggleDictation();
            QVERIFY(QTest::qWaitFor([&] { return state().isRecording() == (command == 0); },
                                    TestWait::limitMs()));
        }
        QVERIFY(historySaved(1));
        QCOMPARE(state().lastTranscript(), transcript);
        QVERIFY(QTest::qWaitFor([this] { return !state().isDictationActive(); }, TestWait::limitMs()));
        QCOMPARE(shown(),
                 (KeyTexts{LinuxWording::swayBindingsMissing(), LinuxWording::swayLinesNeeded(),
                           LinuxWording::swayLinesScratchpadPlaceholder(QStringLiteral("Right Super")), true,
                           LinuxWording::swayLinesNeeded()}));
    }

    // sway has Lumo's lines and the key has just dictated, then the connection to sway breaks again each time
    // it is made: every place says so, none asks for the lines that are there, and the dashboard does not
    // show them to add.
    void aConnectionThatKeepsFailingIsTheReasonEverywhere()
    {
        const QStringList lines = CompositorBindingLines::sway(LumoShortcutChoice::rightCommand);
        QVERIFY(TestSway::configure(lines));
        const auto unconfigure = qScopeGuard([&] { QVERIFY(TestSway::unconfigure(lines)); });
        QVERIFY(startLumo());
        QVERIFY(QTest::qWaitFor([this] { return m_core->keyboardAccess().granted; }, TestWait::limitMs()));
        SwayKeyboard keyboard(TestSway::display());
        QVERIFY(keyboard.isReady());
        QVERIFY(keyboard.press());
        QVERIFY(QTest::qWaitFor([this] { return state().isRecording(); }, TestWait::limitMs()));
        QVERIFY(keyboard.release());
        QVERIFY(historySaved(1));
        QVERIFY(QTest::qWaitFor([this] { return !state().isDictationActive(); }, TestWait::limitMs()));
        const QString ready = QStringLiteral("Hold Right Super — Lumo is listening");
        QTRY_COMPARE_WITH_TIMEOUT(
            shown(),
            (KeyTexts{ready, QStringLiteral("Hold — speak — release"),
                      QStringLiteral("Click here, hold Right Super and say hello to Lumo."), false,
                      QString()}),
            TestWait::limitMs());

        m_relay->breakConnections();
        const QString failing = LinuxWording::swayConnectionKeepsFailing(QString());
        const QString failingStart = failing.left(failing.indexOf(u'('));
        QVERIFY(QTest::qWaitFor([&] { return m_core->keyboardAccess().problem.startsWith(failingStart); },
                                TestWait::limitMs()));
        QVERIFY(m_relay->subscriptions() >= 2);
        // The windows follow the desktop's answer as it changes.
        QCOMPARE(shown(),
                 (KeyTexts{m_core->keyboardAccess().problem, QStringLiteral("No connection to sway"),
                           LinuxWording::keyMissingScratchpadPlaceholder(QStringLiteral("Right Super")),
                           false, QStringLiteral("No connection to sway")}));
    }
};

QTEST_MAIN(DictationKeyStateUnderSwayTest)
#include "tst_DictationKeyStateUnderSway.moc"
