// lumo-test-resource: lumo-instance
// lumo-test-resource: microphone
// lumo-test-resource: wayland
// lumo-test-resource: portal
// lumo-test-resource: former-keyring
// lumo-test-sanitized-case: dictationLandsInTheWaylandTarget
// lumo-test-sanitized-case: dictationLandsInLumosOwnField
// lumo-test-sanitized-case: reinsertFromTheTrayPopup:sway tells which window was in front
// lumo-test-sanitized-case: aRefusedPressHeldDownHoldsThePastesBack
// lumo-test-sanitized-case: theCancelLineEndsTheRecordingAndTheTextBeforeLands:text waiting for the key
// The real application on a Wayland session (the test services' headless sway) dictating into a Wayland
// client, and into an X11 terminal of sway's Xwayland: the session says Wayland while an X display is there
// too, and nothing of X11 may be used. Sway offers no global-shortcuts portal, so the dictation key is the
// user's compositor bindings, the lines the dictation page shows added to sway's configuration, set off by a
// keyboard of the test's own, on which the user also types other keys; the cancel is also sent as the
// command `lumo --dictation cancel` that other compositors' bindings run.
#include "AccessibleTree.h"
#include "AsyncTest.h"
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "StatusNotifierHost.h"
#include "SwayKeyboard.h"
#include "SwayPointer.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "TestSway.h"
#include "TestWait.h"
#include "XTerm.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Intelligence/DictationMode.h"
#include "Settings/CompositorBindingLines.h"
#include "Settings/LumoAppSettings.h"
#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QFile>
#include <QProcess>
#include <QTest>

using Formats = QMap<QString, QByteArray>;
using namespace ProviderMessages;
using namespace Qt::StringLiterals;

namespace {
const QByteArray apiKey = "gsk_wayland-end-to-end-key-0123456789";
const QString transcript = QStringLiteral("Hello from the Wayland session.");
const QString targetID = QStringLiteral("LumoWaylandTarget");
const QString lumoID = QStringLiteral("dk.tesk.lumo");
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

// The lines the dictation page shows for Lumo's default key.
QStringList bindings()
{
    return CompositorBindingLines::sway(LumoShortcutChoice::rightCommand);
}

// Puts a dictation into the history file, as one of an earlier run.
bool storeInHistory(const QString& text)
{
    const DictationHistoryStore store(DictationHistoryStore::defaultFilePath(), 50);
    const Outcome<std::optional<DictationHistoryItem>> added =
        awaitOutcome(store.add(text, std::nullopt, QStringLiteral("Groq"), std::nullopt, targetID,
                               std::nullopt, std::nullopt, 1.0, 0.5, DictationInsertionStatus::inserted));
    return added.succeeded() && added.value->has_value();
}

// What other compositors' bindings run.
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
    ScriptedResponse m_transcription;
    // Transcription requests still to be left unanswered, as a provider that hangs, and to be answered only
    // when the test lets go.
    int m_stalls = 0;
    int m_holds = 0;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<PacedMicrophone> m_microphone;
    std::unique_ptr<LumoProcess> m_lumo;
    std::unique_ptr<SwayKeyboard> m_keyboard;

    static qsizetype logCount(const QString& message) { return LumoProcess::logMessages().count(message); }

    bool startLumo()
    {
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        m_lumo->process().setProcessChannelMode(QProcess::SeparateChannels);
        m_lumo->process().setStandardErrorFile(m_home->path() + QStringLiteral("/lumo.err"));
        return m_lumo->start() &&
               LumoProcess::waitForLogMessage(QStringLiteral("Hotkey handed over by the desktop"));
    }

    QByteArray errorOutput() const
    {
        QFile errors(m_home->path() + QStringLiteral("/lumo.err"));
        return errors.open(QIODevice::ReadOnly) ? errors.readAll() : QByteArray();
    }

    // The text of Lumo's own editable field that holds `text`, read over the accessibility bus.
    bool lumoFieldHolds(const QString& text) const
    {
        const QList<AccessibleTree::Node> nodes = AccessibleTree::nodes(m_lumo->pid());
        return std::any_of(nodes.cbegin(), nodes.cend(), [&text](const AccessibleTree::Node& node) {
            return node.role == QLatin1String("text") && node.text == text;
        });
    }

    // Lumo on the Wayland session, and the target in front of it with the keyboard.
    bool startLumoAndTarget(TargetApplication& target)
    {
        return startLumo() && target.start() && TestSway::focus(targetID);
    }

    // Presses the dictation key and waits until the recording runs.
    bool pressKey()
    {
        const qsizetype recordings = logCount(QStringLiteral("Recording started"));
        return m_keyboard->press() &&
               QTest::qWaitFor([&] { return logCount(QStringLiteral("Recording started")) > recordings; },
                               TestWait::limitMs());
    }

    // Holds the dictation key while a tone plays, typing `typed` meanwhile, then lets go; false when the
    // target had lost the keyboard by then.
    bool dictate(std::optional<SwayKeyboard::Key> typed = std::nullopt, const QString& appID = targetID)
    {
        if (!pressKey()) {
            return false;
        }
        // Speech before the recording has really begun would be lost, as it would with a person.
        QTest::qWait(400);
        m_microphone->play(TestMicrophone::sine(16000));
        QTest::qWait(1200);
        if (typed && !m_keyboard->tap(*typed)) {
            return false;
        }
        const bool focused = TestSway::focusedAppID() == appID;
        return m_keyboard->release() && focused;
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSway::isRunning(), "needs the sway of scripts/test.sh");
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_server.setHandler([this](const RecordedRequest& request) {
            if (request.path.endsWith(QLatin1String("/chat/completions"))) {
                return ScriptedResponse::json(200, chatBody(QStringLiteral("Rewritten text.")));
            }
            if (!request.path.endsWith(QLatin1String("/audio/transcriptions"))) {
                return ScriptedResponse::json(404, "{}");
            }
            ScriptedResponse response = m_transcription;
            response.stall = m_stalls > 0;
            m_stalls = std::max(0, m_stalls - 1);
            response.held = m_holds > 0;
            m_holds = std::max(0, m_holds - 1);
            return response;
        });
        m_microphone = std::make_unique<PacedMicrophone>();
        // The session Lumo is started in: Wayland, with an X display beside it as Xwayland would give.
        QVERIFY(!qEnvironmentVariableIsEmpty("DISPLAY"));
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("WAYLAND_DISPLAY", TestSway::display().toUtf8());
        qputenv("SWAYSOCK", TestSway::ipcSocket().toUtf8());
        // Lumo's own fields are read through the accessibility bus.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        // As a user adds them: into sway's configuration, then a reload. Lumo reads them there at its start,
        // so the key counts before its first press.
        QVERIFY(TestSway::configure(bindings()));
        m_keyboard = std::make_unique<SwayKeyboard>(TestSway::display());
        QVERIFY(m_keyboard->isReady());
    }

    void cleanupTestCase()
    {
        m_keyboard.reset();
        QVERIFY(TestSway::unconfigure(bindings()));
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", apiKey);
        m_transcription = ScriptedResponse::json(200, transcriptBody(transcript));
        m_stalls = 0;
        m_holds = 0;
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
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));
        QVERIFY(target.copy(userCopy));

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(userFormats(), userCopy, TestWait::limitMs());
        QCOMPARE(TestSway::focusedAppID(), targetID);
        QCOMPARE(target.focusLosses(), std::optional(0));

        QFile history(DictationHistoryStore::defaultFilePath());
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QByteArray stored = history.readAll();
        QVERIFY(stored.contains(transcript.toUtf8()));
        QVERIFY(stored.contains(targetID.toUtf8()));
        const QStringList log = LumoProcess::logMessages();
        QVERIFY(log.contains(QStringLiteral("Inserted transcript using cursor paste")));
        QVERIFY(!log.join(u'\n').contains(transcript));
    }

    // Lumo's own field: with the guide done and no tray, Lumo opens on its dashboard, whose Try it field has
    // the keyboard. The field reads the clipboard Lumo itself serves, synchronously on Lumo's main thread:
    // the text lands there all the same, at once, and is called inserted because it did.
    void dictationLandsInLumosOwnField()
    {
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        QVERIFY(startLumo());
        QTRY_COMPARE_WITH_TIMEOUT(TestSway::focusedAppID(), lumoID, TestWait::limitMs());

        QVERIFY(dictate(std::nullopt, lumoID));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=")));
        QTRY_VERIFY_WITH_TIMEOUT(lumoFieldHolds(transcript), TestWait::limitMs());
        QVERIFY(
            LumoProcess::logMessages().contains(QStringLiteral("History saved. insertionStatus=inserted")));
        const QByteArray errors = errorOutput();
        QVERIFY2(!errors.contains("timeout reading from pipe"), errors.constData());
    }

    // Reinsert in the tray popup, which sway gives the keyboard when it maps it, as every window: the popup
    // closes, and the text waits until the window the user was in has the keyboard again. Where the
    // compositor does not tell which window that was (Lumo not told it runs on sway), the text is copied for
    // the user to paste, and the popup says so. The row's Reinsert shows under the pointer, as with a mouse.
    void reinsertFromTheTrayPopup_data()
    {
        QTest::addColumn<bool>("toldOfSway");
        QTest::newRow("sway tells which window was in front") << true;
        QTest::newRow("a compositor that does not tell") << false;
    }

    void reinsertFromTheTrayPopup()
    {
        QFETCH(bool, toldOfSway);
        const QString text = QStringLiteral("Said once, wanted again.");
        QVERIFY(storeInHistory(text));
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        StatusNotifierHost tray;
        QVERIFY(tray.isRegistered());
        if (!toldOfSway) {
            qunsetenv("SWAYSOCK");
        }
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        const bool started = m_lumo->start();
        qputenv("SWAYSOCK", TestSway::ipcSocket().toUtf8());
        QVERIFY(started);
        QVERIFY(tray.waitForItem());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History loaded. itemCount=1")));
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(target.start());
        QVERIFY(TestSway::focus(targetID));

        QVERIFY(tray.click());
        QTRY_COMPARE_WITH_TIMEOUT(TestSway::focusedAppID(), lumoID, TestWait::limitMs());
        SwayPointer pointer(TestSway::display(), TestSway::layoutSize());
        QVERIFY(pointer.isReady());
        const qint64 pid = m_lumo->pid();
        QRect row;
        QVERIFY(QTest::qWaitFor(
            [&] { return !(row = AccessibleTree::extentsInWindow(pid, u"label"_s, text)).isEmpty(); },
            TestWait::limitMs()));
        // The popup may still grow as its rows come in, and sway then centres it again: where it stands is
        // read before each move, once what the pointer moves to is there.
        QVERIFY(pointer.moveTo(TestSway::focusedWindowRect().topLeft() + row.center()));
        QRect reinsert;
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !(reinsert = AccessibleTree::extentsInWindow(pid, u"push button"_s, u"Reinsert"_s))
                            .isEmpty();
            },
            TestWait::limitMs()));
        QVERIFY(pointer.moveTo(TestSway::focusedWindowRect().topLeft() + reinsert.center()));
        QVERIFY(pointer.click());

        if (toldOfSway) {
            QTRY_COMPARE_WITH_TIMEOUT(target.text(), text, TestWait::limitMs());
            QCOMPARE(TestSway::focusedAppID(), targetID);
            QVERIFY(!AccessibleTree::shows(pid, u"label"_s, text));
        } else {
            QTRY_COMPARE_WITH_TIMEOUT(TestSway::paste(u"text/plain"_s), std::optional(text.toUtf8()),
                                      TestWait::limitMs());
            QTRY_VERIFY_WITH_TIMEOUT(
                AccessibleTree::shows(pid, u"label"_s, u"Copied — press Ctrl+V to paste"_s),
                TestWait::limitMs());
            QCOMPARE(target.text(), QString());
        }
    }

    // A key typed while the dictation key is held (a digit, a typo): sway runs no release binding after it,
    // yet the dictation ends when the key comes up. The key itself goes to the target, as any typed key does.
    void aKeyTypedWhileTheKeyIsHeldEndsWithTheKey()
    {
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));

        QVERIFY(dictate(SwayKeyboard::Key::digitOne));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("1") + transcript, TestWait::limitMs());
    }

    // A stock xterm of sway's Xwayland, which sway names by its X11 class: it is a terminal that pastes only
    // the primary selection, with Shift+Insert, and the text arrives that way; the user's clipboard and
    // primary selection come back.
    void aStockXTermOfXwaylandGetsTheText()
    {
        const QString display = TestSway::xwaylandDisplay();
        QVERIFY(!display.isEmpty());
        QVERIFY(startLumo());
        QVERIFY(TestSway::copy("the user's copy", QStringLiteral("text/plain")));
        QVERIFY(TestSway::run(QStringLiteral("wl-copy"),
                              {QStringLiteral("--primary"), QStringLiteral("selected")}));
        XTerm xterm(false, display);
        QVERIFY(xterm.start());
        QTRY_COMPARE_WITH_TIMEOUT(TestSway::focusedAppID(), QStringLiteral("XTerm"), TestWait::limitMs());

        QVERIFY(dictate(std::nullopt, QStringLiteral("XTerm")));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(xterm.received(), transcript.toUtf8(), TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(TestSway::paste(QStringLiteral("text/plain")),
                                  std::optional(QByteArray("the user's copy")), TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(TestSway::run(QStringLiteral("wl-paste"), {QStringLiteral("--primary"),
                                                                             QStringLiteral("--no-newline")}),
                                  std::optional(QByteArray("selected")), TestWait::limitMs());
    }

    // The program that owns the user's clipboard (a wl-copy that stays in the foreground) does not answer
    // from before the key until the text has landed: the paste does not wait for it, and once it answers,
    // the copy the user had when the key went down comes back.
    void theUsersCopyComesBackFromAnOwnerThatAnswersLate()
    {
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));
        TestSway::ForegroundCopy owner;
        QVERIFY(owner.start("the user's copy", QStringLiteral("text/plain")));

        QVERIFY(owner.freeze());
        QVERIFY(dictate());
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, TestWait::limitMs());
        QVERIFY(owner.thaw());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(TestSway::paste(QStringLiteral("text/plain")),
                                  std::optional(QByteArray("the user's copy")), TestWait::limitMs());
    }

    // A rule for the target's app_id picks the mode of a dictation into it.
    void appRuleForTheAppIDChoosesTheMode()
    {
        LumoAppSettings settings = LumoAppSettings::defaults();
        settings.appModeRules = {AppModeRule{QUuid::createUuid(), targetID, QStringLiteral("Wayland Target"),
                                             DictationMode::professionalModeID()}};
        UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("Rewritten text."), TestWait::limitMs());
        QVERIFY(LumoProcess::logMessages().contains(
            QStringLiteral("App rule applied: Wayland Target → Professional")));
    }

    // Sentence after sentence, the key held down for the second while the first text arrives: the key's
    // release binding still ends the second recording when the key comes up (and not before), and both
    // texts land in the order spoken.
    void theFirstTextWaitsWhileTheKeyIsHeldForTheNext()
    {
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));
        ScriptedResponse first =
            ScriptedResponse::json(200, transcriptBody(QStringLiteral("First sentence.")));
        first.held = true;
        m_server.enqueue(first);
        m_server.enqueue(ScriptedResponse::json(200, transcriptBody(QStringLiteral("Second sentence."))));
        const int before = int(m_server.requests().size());
        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(before + 1, TestWait::limitMs()));

        const qsizetype recordings = logCount(QStringLiteral("Recording started"));
        QVERIFY(m_keyboard->press());
        QVERIFY(QTest::qWaitFor([&] { return logCount(QStringLiteral("Recording started")) > recordings; },
                                TestWait::limitMs()));
        m_server.releaseHeld();
        // The first text is there: pasted, or waiting for the key.
        QVERIFY(QTest::qWaitFor(
            [] {
                const QStringList log = LumoProcess::logMessages();
                return log.contains(QStringLiteral("Inserted transcript using cursor paste")) ||
                       log.contains(
                           QStringLiteral("Text ready; it waits until the recording in progress ends"));
            },
            TestWait::limitMs()));
        constexpr int spokenSamples = 3 * 16000;
        m_microphone->play(TestMicrophone::sine(spokenSamples));
        QTest::qWait(3400);
        QCOMPARE(logCount(QStringLiteral("End dictation interaction")), 1);
        QVERIFY(m_keyboard->release());

        QVERIFY(QTest::qWaitFor(
            [] { return logCount(QStringLiteral("History saved. insertionStatus=inserted")) == 2; },
            TestWait::limitMs()));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("First sentence.Second sentence."),
                                  TestWait::limitMs());
        QVERIFY(m_server.requests().size() >= before + 2);
        QVERIFY(wavSamples(m_server.requests().at(before + 1).body).size() >= 2 * spokenSamples);
    }

    // A press refused while three dictations are being transcribed, with the key kept down: the texts that
    // arrive meanwhile wait until the key's release binding has run (a paste key sent under the held key
    // would reach the target with Super), then land in the order spoken.
    void aRefusedPressHeldDownHoldsThePastesBack()
    {
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));
        const QStringList sentences{QStringLiteral("First sentence."), QStringLiteral("Second sentence."),
                                    QStringLiteral("Third sentence.")};
        const int before = int(m_server.requests().size());
        for (const QString& sentence : sentences) {
            ScriptedResponse held = ScriptedResponse::json(200, transcriptBody(sentence));
            held.held = true;
            m_server.enqueue(held);
            QVERIFY(dictate());
        }
        QVERIFY(m_server.waitForRequests(before + int(sentences.size()), TestWait::limitMs()));

        QVERIFY(m_keyboard->press());
        QVERIFY(LumoProcess::waitForLogMessage(
            QStringLiteral("Dictation key ignored — 3 dictations are still being forged"),
            TestWait::limitMs()));
        m_server.releaseHeld();
        QVERIFY(LumoProcess::waitForLogMessage(
            QStringLiteral("Text ready; it waits until the dictation key is up"), TestWait::limitMs()));
        QCOMPARE(target.text(), QString());
        QVERIFY(m_keyboard->release());

        QVERIFY(QTest::qWaitFor(
            [] { return logCount(QStringLiteral("History saved. insertionStatus=inserted")) == 3; },
            TestWait::limitMs()));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), sentences.join(QString()), TestWait::limitMs());
    }

    // The cancel command (the compositor's binding for Esc) while the provider works: nothing of that
    // dictation is pasted or kept, and the next one lands as usual.
    void cancelCommandWhileForgingDropsTheDictation()
    {
        m_stalls = 1;
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));
        const qsizetype before = m_server.requests().size();
        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(int(before) + 1, TestWait::limitMs()));
        QVERIFY(dictationCommand(QStringLiteral("cancel")));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Dictation cancelled during forging")));

        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("Second take.")));
        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved.")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("Second take."), TestWait::limitMs());
        QCOMPARE(LumoProcess::logMessages().filter(QStringLiteral("History saved.")).size(), 1);
    }

    // Esc with the dictation key held (sway's cancel line) while the dictation before is still being
    // transcribed, or while its text waits for the key to come up: the cancel ends the recording the key
    // started, as Esc does on X11, and only that. The text before lands once the key is up, and is in the
    // history; nothing of the cancelled recording is sent.
    void theCancelLineEndsTheRecordingAndTheTextBeforeLands_data()
    {
        QTest::addColumn<bool>("textBack");
        QTest::newRow("text waiting for the key") << true;
        QTest::newRow("text still being transcribed") << false;
    }

    void theCancelLineEndsTheRecordingAndTheTextBeforeLands()
    {
        QFETCH(bool, textBack);
        m_holds = 1;
        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("First sentence.")));
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));
        const int before = int(m_server.requests().size());
        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(before + 1, TestWait::limitMs()));

        QVERIFY(pressKey());
        if (textBack) {
            m_server.releaseHeld();
            QVERIFY(LumoProcess::waitForLogMessage(
                QStringLiteral("Text ready; it waits until the recording in progress ends")));
        }
        QVERIFY(m_keyboard->tap(SwayKeyboard::Key::escape));
        QVERIFY(QTest::qWaitFor([] { return logCount(QStringLiteral("Dictation cancelled")) == 1; },
                                TestWait::limitMs()));
        QVERIFY(m_keyboard->release());
        m_server.releaseHeld();

        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("First sentence."), TestWait::limitMs());
        QFile history(DictationHistoryStore::defaultFilePath());
        QVERIFY(history.open(QIODevice::ReadOnly));
        QVERIFY(history.readAll().contains("First sentence."));
        const QStringList log = LumoProcess::logMessages();
        QVERIFY(!log.contains(QStringLiteral("Dictation cancelled during forging")));
        QCOMPARE(log.filter(QStringLiteral("History saved.")).size(), 1);
        QCOMPARE(m_server.requests().size(), before + 1);
    }

    // The cancel line with the other Super key held, as the HUD names it while a text is forged: that key's
    // press starts no recording, and the cancel drops the dictation being transcribed. Nothing of it is
    // pasted or kept, and the next dictation lands as usual.
    void theCancelLineWithTheOtherSuperKeyDropsTheDictation()
    {
        m_holds = 1;
        TargetApplication target({targetID, false, 0, TestSway::display()});
        QVERIFY(startLumoAndTarget(target));
        const qsizetype before = m_server.requests().size();
        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(int(before) + 1, TestWait::limitMs()));

        QVERIFY(m_keyboard->press(SwayKeyboard::Key::leftSuper));
        QVERIFY(m_keyboard->tap(SwayKeyboard::Key::escape));
        QVERIFY(m_keyboard->release(SwayKeyboard::Key::leftSuper));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Dictation cancelled during forging")));
        m_server.releaseHeld();
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Forge result dropped")));
        QCOMPARE(logCount(QStringLiteral("Recording started")), 1);

        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("Second take.")));
        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved.")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("Second take."), TestWait::limitMs());
        QCOMPARE(LumoProcess::logMessages().filter(QStringLiteral("History saved.")).size(), 1);
    }
};

QTEST_MAIN(WaylandDictationEndToEndTest)
#include "tst_WaylandDictationEndToEnd.moc"
