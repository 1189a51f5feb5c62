// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: clipboard
// lumo-test-resource: microphone
// lumo-test-resource: former-keyring
// lumo-test-sanitized-case: dictationLandsInTheTarget:text field
// lumo-test-sanitized-case: rewriteModePastesTheCleanedText
// lumo-test-sanitized-case: aSecondDictationWhileTheFirstIsForged
// lumo-test-sanitized-case: aTextWaitsUntilTheKeyIsUp
// lumo-test-sanitized-case: anEarlierOutcomeIsShownAfterTheNewestWasCancelled
// lumo-test-sanitized-case: failedTranscriptionKeepsTheRecording
// The real application dictating into another application on the test's X display: the dictation key is
// held with xdotool while the sound server's pipe source plays a tone, a loopback provider answers the
// upload, and the test target application shows what was pasted. Lumo is started first (its main window
// takes the focus on a first start), then the target, which keeps the focus while Lumo dictates into it.
#include "AccessibleLabel.h"
#include "AccessibleTree.h"
#include "AsyncTest.h"
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "StoppableKeyring.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "XTerm.h"
#include "Xdotool.h"

#include "DictationHistory/DictationHistoryStore.h"
#include "Intelligence/DictationMode.h"
#include "Settings/LumoAppSettings.h"
#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <cstdlib>
#include <functional>

#include <signal.h>

using Formats = QMap<QString, QByteArray>;
using namespace ProviderMessages;

namespace {
constexpr int limitMs = 60000;
const QByteArray apiKey = "gsk_end-to-end-key-0123456789abcdef";
const QString transcript = QStringLiteral("Hello from the end to end test.");
const Formats userCopy{{QStringLiteral("text/plain"), "the user's copy"},
                       {QStringLiteral("text/html"), "<b>the user's</b> copy"}};

// The formats the user copied, as the target reads them from the clipboard now (the owner may offer more).
Formats userFormats(TargetApplication& target)
{
    Formats found;
    const Formats clipboard = target.clipboard().value_or(Formats());
    for (auto format = userCopy.begin(); format != userCopy.end(); ++format) {
        if (clipboard.contains(format.key())) {
            found.insert(format.key(), clipboard.value(format.key()));
        }
    }
    return found;
}

// The title of the window that has the keyboard now; empty when there is none.
QString activeWindowName()
{
    QProcess name;
    name.start(QStringLiteral("xdotool"),
               {QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")});
    return name.waitForFinished(limitMs) ? QString::fromUtf8(name.readAllStandardOutput()).trimmed()
                                         : QString();
}

void writeSettings(const std::function<void(LumoAppSettings&)>& change)
{
    LumoAppSettings settings = LumoAppSettings::defaults();
    change(settings);
    UserDefaults::standard().setData(LumoDefaultsKeys::settings(), settings.encode());
}

void selectCleanMode()
{
    writeSettings([](LumoAppSettings& settings) { settings.selectedModeID = DictationMode::cleanModeID(); });
}

// The names the process `pid` gave its connections to the test's sound server.
QStringList soundClientsOf(qint64 pid)
{
    static const QRegularExpression name(QStringLiteral("application\\.name = \"([^\"]*)\""));
    const QString process = QStringLiteral("application.process.id = \"%1\"").arg(pid);
    QStringList names;
    const QString clients =
        TestMicrophone::pactl({QStringLiteral("list"), QStringLiteral("clients")}).value_or(QString());
    for (const QString& client : clients.split(QStringLiteral("Client #"), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = name.match(client);
        if (client.contains(process) && match.hasMatch()) {
            names.append(match.captured(1));
        }
    }
    return names;
}

DictationMode defaultMode(const QUuid& id)
{
    const QList<DictationMode> modes = LumoAppSettings::defaults().modes;
    return *std::find_if(modes.cbegin(), modes.cend(),
                         [&](const DictationMode& mode) { return mode.id == id; });
}
} // namespace

Q_DECLARE_METATYPE(ScriptedResponse)

class DictationEndToEndTest : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    ScriptedResponse m_transcription;
    ScriptedResponse m_chat;
    // Transcription requests still to be left unanswered, as a provider that hangs.
    int m_stalls = 0;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<PacedMicrophone> m_microphone;
    std::unique_ptr<LumoProcess> m_lumo;

    bool startLumo()
    {
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        return m_lumo->start() && LumoProcess::waitForLogMessage(QStringLiteral("Hotkey installed"));
    }

    // Holds the right Super key (the default dictation key) while a tone plays, then does what the test asks
    // while still recording, then lets go.
    bool dictate(const std::function<bool()>& whileRecording = [] { return true; })
    {
        const qsizetype recordings = logCount(QStringLiteral("Recording started"));
        if (!xdotool({QStringLiteral("keydown"), QStringLiteral("Super_R")})) {
            return false;
        }
        const bool recording = waitForLogCount(QStringLiteral("Recording started"), recordings + 1);
        // Speech before the recording has really begun would be lost, as it would with a person.
        QTest::qWait(400);
        m_microphone->play(TestMicrophone::sine(16000));
        QTest::qWait(1200);
        const bool done = whileRecording();
        return xdotool({QStringLiteral("keyup"), QStringLiteral("Super_R")}) && recording && done;
    }

    QString fileLog() const { return LumoProcess::logMessages().join(u'\n'); }
    static qsizetype logCount(const QString& message) { return LumoProcess::logMessages().count(message); }
    static bool waitForLogCount(const QString& message, qsizetype count)
    {
        return QTest::qWaitFor([&] { return logCount(message) >= count; }, limitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_server.setHandler([this](const RecordedRequest& request) {
            if (request.path.endsWith(QLatin1String("/chat/completions"))) {
                return m_chat;
            }
            if (!request.path.endsWith(QLatin1String("/audio/transcriptions"))) {
                return ScriptedResponse::json(404, "{}");
            }
            ScriptedResponse response = m_transcription;
            response.stall = m_stalls > 0;
            m_stalls = std::max(0, m_stalls - 1);
            return response;
        });
        m_microphone = std::make_unique<PacedMicrophone>();
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", apiKey);
        m_transcription = ScriptedResponse::json(200, transcriptBody(transcript));
        m_stalls = 0;
        m_chat = ScriptedResponse::json(200, chatBody(QStringLiteral("Cleaned text.")));
    }

    void cleanup()
    {
        if (m_lumo) {
            QVERIFY(m_lumo->terminate());
            m_lumo.reset();
        }
        m_home.reset();
    }

    // The text lands through the chord the target pastes with; the user's clipboard comes back with every
    // format; the history has the item; the log has neither the key nor the text.
    void dictationLandsInTheTarget_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("terminal");
        QTest::newRow("text field") << QStringLiteral("LumoTestTarget") << false;
        QTest::newRow("terminal") << QStringLiteral("gnome-terminal") << true;
    }

    void dictationLandsInTheTarget()
    {
        QFETCH(QString, windowClass);
        QFETCH(bool, terminal);
        QVERIFY(startLumo());
        TargetApplication target({windowClass, terminal, 0});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(userFormats(target), userCopy, limitMs);

        const QStringList log = LumoProcess::logMessages();
        for (const QString& line :
             {QStringLiteral("Begin dictation interaction"), QStringLiteral("Recording started"),
              QStringLiteral("End dictation interaction"),
              QStringLiteral("Inserted transcript using cursor paste"),
              QStringLiteral("History saved. insertionStatus=inserted")}) {
            QVERIFY2(log.contains(line), qPrintable(line));
        }
        QVERIFY(!fileLog().contains(transcript));
        QVERIFY(!fileLog().contains(QString::fromUtf8(apiKey)));
        QCOMPARE(m_server.requests().constLast().header("authorization"), "Bearer " + apiKey);
    }

    // A freshly started Lumo connects to the sound server before any key is pressed, off its main thread:
    // the first dictation then only opens its stream, as every later one does, and starts as promptly.
    void soundServerConnectedBeforeTheFirstDictation()
    {
        QVERIFY(startLumo());
        QVERIFY(QTest::qWaitFor(
            [this] { return soundClientsOf(m_lumo->pid()).contains(QStringLiteral("Lumo")); }, limitMs));
        QVERIFY(!LumoProcess::logMessages().contains(QStringLiteral("Begin dictation interaction")));
    }

    // With the guide done and no tray to live in, Lumo opens on its dashboard, whose scratchpad has the
    // keyboard: a dictation lands there as in any other application. Its text is read back through the
    // clipboard (select all and copy in the scratchpad) by the target application.
    void dictationLandsInTheScratchpad()
    {
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        QVERIFY(startLumo());
        QTRY_COMPARE_WITH_TIMEOUT(activeWindowName(), QStringLiteral("Lumo"), limitMs);

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("ctrl+a"), QStringLiteral("ctrl+c")}));
        TargetApplication target;
        QVERIFY(target.start());
        QTRY_COMPARE_WITH_TIMEOUT(target.clipboard().value_or(Formats()).value(QStringLiteral("text/plain")),
                                  transcript.toUtf8(), limitMs);
    }

    // A rewrite mode pastes the model's text; the history keeps both.
    void rewriteModePastesTheCleanedText()
    {
        selectCleanMode();
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("Cleaned text."), limitMs);
        QFile history(DictationHistoryStore::defaultFilePath());
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QByteArray stored = history.readAll();
        QVERIFY(stored.contains("Cleaned text."));
        QVERIFY(stored.contains(transcript.toUtf8()));
    }

    // A model that refuses the key or does not answer in time never loses the dictation: the raw transcript
    // is pasted. The hanging model is given up after its whole limit (20 s for a cloud engine).
    void failedModelPastesTheRawTranscript_data()
    {
        QTest::addColumn<ScriptedResponse>("chat");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("401") << ScriptedResponse::json(401,
                                                       R"({"error":{"message":"bad key sk-secret-0815"}})")
                             << QStringList{QStringLiteral("LLM step fell back to raw transcript: ")};
        ScriptedResponse stall;
        stall.stall = true;
        QTest::newRow("past its limit")
            << stall
            << QStringList{QStringLiteral("LLM step timed out; inserting raw transcript"),
                           QStringLiteral("LLM step fell back to raw transcript: LLM timed out")};
    }

    void failedModelPastesTheRawTranscript()
    {
        QFETCH(ScriptedResponse, chat);
        QFETCH(QStringList, lines);
        m_chat = chat;
        selectCleanMode();
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, limitMs);
        const QStringList logLines = LumoProcess::logMessages().filter(QStringLiteral("LLM step "));
        QCOMPARE(logLines.size(), lines.size());
        for (qsizetype i = 0; i < lines.size(); ++i) {
            QVERIFY2(logLines.at(i).startsWith(lines.at(i)), qPrintable(logLines.at(i)));
        }
        QVERIFY(!fileLog().contains(QStringLiteral("sk-secret-0815")));
    }

    // A keyring that stops answering while Lumo runs, the model's key stored there: the rewrite dictation
    // pastes its transcript and says that the keyring does not answer, not that the key is missing.
    void aStoppedKeyringIsSaidForTheModelsKey()
    {
        const QByteArray sessionBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
        StoppableKeyring keyring;
        const auto restore = qScopeGuard([&] {
            keyring.resume();
            qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus);
        });
        QVERIFY2(keyring.start(), qPrintable(keyring.problem()));
        qunsetenv("GROQ_API_KEY");
        QVERIFY(StoppableKeyring::store(QStringLiteral("dk.tesk.lumo.credentials"),
                                        QStringLiteral("groq.api-key"), apiKey));
        selectCleanMode();
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());

        keyring.stop();
        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, limitMs);
        QVERIFY2(LumoProcess::logMessages().contains(QStringLiteral(
                     "LLM step fell back to raw transcript: The keyring is not answering, so the "
                     "API key for LLM provider 'groq' cannot be read.")),
                 qPrintable(LumoProcess::logMessages().filter(QStringLiteral("LLM step")).join(u'\n')));
        // Lumo goes while its keyring's bus is still there.
        QVERIFY(m_lumo->terminate());
        m_lumo.reset();
    }

    // A rule for the target's WM_CLASS picks the mode of a dictation into it; a digit pressed while
    // recording picks another mode for that one dictation, and never reaches the target.
    void appRuleChoosesTheMode_data()
    {
        QTest::addColumn<QString>("digit");
        QTest::addColumn<QUuid>("modeID");
        QTest::newRow("rule") << QString() << DictationMode::professionalModeID();
        QTest::newRow("digit 2 over the rule")
            << QStringLiteral("2") << LumoAppSettings::defaults().modes.at(1).id;
    }

    void appRuleChoosesTheMode()
    {
        QFETCH(QString, digit);
        QFETCH(QUuid, modeID);
        const DictationMode mode = defaultMode(modeID);
        writeSettings([](LumoAppSettings& settings) {
            settings.appModeRules = {AppModeRule{QUuid::createUuid(), QStringLiteral("LumoTestTarget"),
                                                 QStringLiteral("Test Target"),
                                                 DictationMode::professionalModeID()}};
        });
        m_chat = ScriptedResponse::json(200, chatBody(QStringLiteral("Rewritten text.")));
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());

        QVERIFY(dictate([&] {
            return digit.isEmpty() ||
                   (xdotool({QStringLiteral("key"), digit}) &&
                    LumoProcess::waitForLogMessage(
                        QStringLiteral("Mode override via digit %1: %2").arg(digit, mode.name)));
        }));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("Rewritten text."), limitMs);
        QVERIFY(LumoProcess::logMessages().contains(
            QStringLiteral("App rule applied: Test Target → Professional")));
        const RecordedRequest chat = m_server.requests().constLast();
        QVERIFY(chat.path.endsWith(QLatin1String("/chat/completions")));
        QCOMPARE(systemPrompt(chat), mode.systemPrompt);

        QFile history(DictationHistoryStore::defaultFilePath());
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QByteArray stored = history.readAll();
        QVERIFY(stored.contains("Rewritten text."));
        QVERIFY(stored.contains(transcript.toUtf8()));
        QVERIFY(stored.contains(mode.name.toUtf8()));
    }

    // A stock xterm (no resources of ours) pastes the primary selection with Shift+Insert: the text lands,
    // and what the primary selection and the clipboard held comes back. A transcript's control characters
    // never reach the terminal, neither the end of a bracketed paste (ESC [201~) nor a bell, and its line
    // feed arrives as a space rather than as the Enter key of a shell; the history keeps none of them.
    void dictationLandsInAStockXterm_data()
    {
        QTest::addColumn<bool>("bracketedPaste");
        QTest::addColumn<QByteArray>("received");
        const QByteArray text = "echo one [201~ echo two";
        QTest::newRow("shell without bracketed paste") << false << text;
        QTest::newRow("shell with bracketed paste") << true << "\x1b[200~" + text + "\x1b[201~";
    }

    void dictationLandsInAStockXterm()
    {
        QFETCH(bool, bracketedPaste);
        QFETCH(QByteArray, received);
        m_transcription =
            ScriptedResponse::json(200, transcriptBody(QStringLiteral("echo one \x1b[201~\a\necho two")));
        const Formats selected{{QStringLiteral("text/plain"), "the user's selection"}};
        QVERIFY(startLumo());
        TargetApplication owner;
        QVERIFY(owner.start());
        QVERIFY(owner.copy(userCopy));
        QVERIFY(owner.copy(selected, QClipboard::Selection));
        XTerm xterm(bracketedPaste);
        QVERIFY(xterm.start());

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(xterm.received(), received, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(userFormats(owner), userCopy, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(
            owner.clipboard(QClipboard::Selection).value_or(Formats()).value(QStringLiteral("text/plain")),
            selected.value(QStringLiteral("text/plain")), limitMs);
        QFile history(DictationHistoryStore::defaultFilePath());
        QVERIFY(history.open(QIODevice::ReadOnly));
        const QByteArray stored = history.readAll();
        QVERIFY(stored.contains("echo one [201~"));
        QVERIFY(!stored.contains("\\u001b") && !stored.contains("\\u0007"));
    }

    // The user copies in the target, then dictates with the HUD off (nothing of Lumo's on the display keeps
    // its idea of the server's time fresh): Lumo's claim on the clipboard still counts, and the dictated text
    // lands rather than the user's copy.
    void dictationRightAfterACopyWithoutHUD()
    {
        writeSettings([](LumoAppSettings& settings) { settings.showHUD = false; });
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(userFormats(target), userCopy, limitMs);
    }

    // The clipboard is saved when the recording starts: an owner that stops answering while the user speaks
    // holds up neither the paste nor the restore, and what it had copied comes back.
    void clipboardSavedWhenRecordingStarts()
    {
        QVERIFY(startLumo());
        TargetApplication owner({QStringLiteral("LumoClipboardOwner")});
        QVERIFY(owner.start());
        QVERIFY(owner.copy(userCopy));
        TargetApplication target;
        QVERIFY(target.start());
        const auto resume = qScopeGuard([&owner] { ::kill(pid_t(owner.processId()), SIGCONT); });

        QVERIFY(dictate([&owner] { return ::kill(pid_t(owner.processId()), SIGSTOP) == 0; }));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(userFormats(target), userCopy, limitMs);
    }

    // A copy made while recording is what the clipboard holds after the paste, not what it held when the
    // recording started.
    void copyWhileRecordingIsKept()
    {
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        const Formats newer{{QStringLiteral("text/plain"), "copied while recording"}};

        QVERIFY(dictate([&] { return target.copy(newer); }));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=inserted")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(target.clipboard().value_or(Formats()).value(QStringLiteral("text/plain")),
                                  newer.value(QStringLiteral("text/plain")), limitMs);
    }

    // An application that never fetches the text (a text field that types ^V on Ctrl+V): the history and
    // the log say the text was not inserted.
    void pasteTheTargetNeverTakes()
    {
        QVERIFY(startLumo());
        TargetApplication target({QStringLiteral("LumoTestTarget"), true, 0});
        QVERIFY(target.start());

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=notInserted")));
        QCOMPARE(target.text(), QStringLiteral("^V"));
        const QStringList log = LumoProcess::logMessages();
        QVERIFY(!log.contains(QStringLiteral("Inserted transcript using cursor paste")));
        QVERIFY(log.contains(QStringLiteral(
            "Paste not taken — the application did not fetch the text; it is in the history")));
        QVERIFY(log.contains(
            QStringLiteral("Dictation completed. Inserted text length=%1, insertionStatus=notInserted")
                .arg(transcript.size())));
    }

    // A target that stops right after the key is let go, and goes on only after Lumo has given the paste up:
    // its queued paste key pastes the dictated text, never the user's previous clipboard, which comes back
    // once the target has fetched the text.
    void aTargetThatFetchesAfterTheVerdictGetsTheText()
    {
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        const auto resume = qScopeGuard([&target] { ::kill(pid_t(target.processId()), SIGCONT); });

        QVERIFY(dictate());
        QCOMPARE(::kill(pid_t(target.processId()), SIGSTOP), 0);
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral(
            "Paste not taken — the application did not fetch the text; it is in the history")));
        QCOMPARE(::kill(pid_t(target.processId()), SIGCONT), 0);

        QTRY_COMPARE_WITH_TIMEOUT(target.text(), transcript, limitMs);
        QTRY_COMPARE_WITH_TIMEOUT(userFormats(target), userCopy, limitMs);
    }

    // The user moves to another application before the text arrives: the text is held back, and never
    // announced as inserted. The HUD says where it is and offers it: its Copy puts the text on the clipboard.
    void focusMovedBeforeTheTextArrives()
    {
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        const auto inaccessible = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
        ScriptedResponse held = m_transcription;
        held.held = true;
        m_server.enqueue(held);
        QVERIFY(startLumo());
        TargetApplication other({QStringLiteral("LumoOtherApplication")});
        QVERIFY(other.start());
        TargetApplication target;
        QVERIFY(target.start());
        const int before = int(m_server.requests().size());

        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(before + 1, limitMs));
        QVERIFY(other.activate());
        m_server.releaseHeld();
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral(
            "Paste held back — LumoTestTarget is no longer in front; the text is in the history")));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved. insertionStatus=notInserted")));
        QVERIFY(QTest::qWaitFor(
            [this] {
                return AccessibleTree::press(m_lumo->pid(), QStringLiteral("push button"),
                                             QStringLiteral("Copy"));
            },
            limitMs));
        QTRY_COMPARE_WITH_TIMEOUT(other.clipboard().value_or(Formats()).value(QStringLiteral("text/plain")),
                                  transcript.toUtf8(), limitMs);
        QCOMPARE(target.text(), QString());
        QCOMPARE(other.text(), QString());
    }

    // Esc while the provider works: nothing of that dictation is ever pasted or kept, and the next one
    // records and pastes as usual.
    void escWhileForgingDropsTheDictation()
    {
        m_stalls = 1;
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        const qsizetype before = m_server.requests().size();
        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(int(before) + 1, limitMs));
        QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Dictation cancelled during forging")));

        m_transcription = ScriptedResponse::json(200, transcriptBody(QStringLiteral("Second take.")));
        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved.")));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("Second take."), limitMs);
        QCOMPARE(LumoProcess::logMessages().filter(QStringLiteral("History saved.")).size(), 1);
    }

    // Sentence after sentence: the second is spoken while the provider still works on the first. Both texts
    // land in the target in the order they were spoken, and both are in the history.
    void aSecondDictationWhileTheFirstIsForged()
    {
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        ScriptedResponse first =
            ScriptedResponse::json(200, transcriptBody(QStringLiteral("First sentence.")));
        first.held = true;
        m_server.enqueue(first);
        m_server.enqueue(ScriptedResponse::json(200, transcriptBody(QStringLiteral("Second sentence."))));
        const int before = int(m_server.requests().size());

        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(before + 1, limitMs));
        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(before + 2, limitMs));
        // The second text is there, and waits for the first.
        QVERIFY(waitForLogCount(
            QStringLiteral("Text ready; it waits until the dictation spoken before it has pasted"), 1));
        QCOMPARE(target.text(), QString());

        m_server.releaseHeld();
        QVERIFY(waitForLogCount(QStringLiteral("History saved. insertionStatus=inserted"), 2));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("First sentence.Second sentence."), limitMs);
        const DictationHistoryStore store(DictationHistoryStore::defaultFilePath(), 100);
        QStringList stored;
        for (const DictationHistoryItem& item :
             awaitOutcome(store.listRecent()).value.value_or(QList<DictationHistoryItem>())) {
            stored.append(item.rawTranscript);
        }
        // Both are in the history; their order there is not the test's to check: the file keeps whole
        // seconds, and two dictations saved within one second have none.
        stored.sort();
        QCOMPARE(stored,
                 (QStringList{QStringLiteral("First sentence."), QStringLiteral("Second sentence.")}));
        QCOMPARE(logCount(QStringLiteral("Dictation command ignored")), 0);
    }

    // Sentence after sentence with the key pressed again right after letting go: the first text arrives
    // while the key is held down for the second. Its paste waits until the key is up, so the second
    // recording keeps everything said while the key was held, and both texts land in the order spoken.
    void theFirstTextWaitsWhileTheKeyIsHeldForTheNext()
    {
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        ScriptedResponse first =
            ScriptedResponse::json(200, transcriptBody(QStringLiteral("First sentence.")));
        first.held = true;
        m_server.enqueue(first);
        m_server.enqueue(ScriptedResponse::json(200, transcriptBody(QStringLiteral("Second sentence."))));
        const int before = int(m_server.requests().size());
        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(before + 1, limitMs));

        const qsizetype recordings = logCount(QStringLiteral("Recording started"));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Super_R")}));
        QVERIFY(waitForLogCount(QStringLiteral("Recording started"), recordings + 1));
        m_server.releaseHeld();
        // The first text is there: pasted, or waiting for the key.
        QVERIFY(QTest::qWaitFor(
            [] {
                const QStringList log = LumoProcess::logMessages();
                return log.contains(QStringLiteral("Inserted transcript using cursor paste")) ||
                       log.contains(
                           QStringLiteral("Text ready; it waits until the recording in progress ends"));
            },
            limitMs));
        // Three seconds of speech after the first text has arrived, as the microphone plays them.
        constexpr int spokenSamples = 3 * 16000;
        m_microphone->play(TestMicrophone::sine(spokenSamples));
        QTest::qWait(3400);
        QCOMPARE(logCount(QStringLiteral("End dictation interaction")), 1);
        QCOMPARE(target.text(), QString());
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Super_R")}));

        QVERIFY(waitForLogCount(QStringLiteral("History saved. insertionStatus=inserted"), 2));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("First sentence.Second sentence."), limitMs);
        QVERIFY(m_server.requests().size() >= before + 2);
        // The microphone played silence until the tone, which came after the first text: the second
        // recording went on past that text. How much of the tone it holds depends on how busy the machine
        // was while it played.
        const QByteArray second = wavSamples(m_server.requests().at(before + 1).body);
        const auto* samples = reinterpret_cast<const qint16*>(second.constData());
        QVERIFY(std::any_of(samples, samples + second.size() / 2,
                            [](qint16 sample) { return std::abs(sample) > 1000; }));
    }

    // The key held down with nothing recording: Esc cancelled the recording of its press (push-to-talk
    // cancels with the key still down), or the press was refused while three dictations were being
    // transcribed. A text that arrives meanwhile is pasted only once the key is up: sent under the held key,
    // the paste key would reach the target as Super+Ctrl+V, which pastes nothing. Then the texts land in the
    // order spoken.
    void aTextWaitsUntilTheKeyIsUp_data()
    {
        QTest::addColumn<int>("dictations");
        QTest::newRow("Esc with the key still down") << 1;
        QTest::newRow("a refused press held down") << 3;
    }

    void aTextWaitsUntilTheKeyIsUp()
    {
        QFETCH(int, dictations);
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        const QStringList sentences{QStringLiteral("First sentence."), QStringLiteral("Second sentence."),
                                    QStringLiteral("Third sentence.")};
        const int before = int(m_server.requests().size());
        for (int index = 0; index < dictations; ++index) {
            ScriptedResponse held = ScriptedResponse::json(200, transcriptBody(sentences.at(index)));
            held.held = true;
            m_server.enqueue(held);
            QVERIFY(dictate());
            QVERIFY(m_server.waitForRequests(before + index + 1, limitMs));
        }

        const auto letGo = qScopeGuard([] { xdotool({QStringLiteral("keyup"), QStringLiteral("Super_R")}); });
        const qsizetype recordings = logCount(QStringLiteral("Recording started"));
        QVERIFY(xdotool({QStringLiteral("keydown"), QStringLiteral("Super_R")}));
        if (dictations == 3) {
            QVERIFY(LumoProcess::waitForLogMessage(
                QStringLiteral("Dictation key ignored — 3 dictations are still being forged")));
        } else {
            QVERIFY(waitForLogCount(QStringLiteral("Recording started"), recordings + 1));
            QVERIFY(xdotool({QStringLiteral("key"), QStringLiteral("Escape")}));
            QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("Dictation cancelled")));
        }
        m_server.releaseHeld();
        QVERIFY(LumoProcess::waitForLogMessage(
            QStringLiteral("Text ready; it waits until the dictation key is up")));
        QCOMPARE(target.text(), QString());
        QVERIFY(xdotool({QStringLiteral("keyup"), QStringLiteral("Super_R")}));

        QVERIFY(waitForLogCount(QStringLiteral("History saved. insertionStatus=inserted"), dictations));
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), sentences.mid(0, dictations).join(QString()), limitMs);
        QVERIFY(LumoProcess::logMessages().filter(QStringLiteral("Paste not taken")).isEmpty());
    }

    // Esc cancels the newest dictation while the one before it is still transcribed. Once the HUD has said
    // "Cancelled" and moved on, the earlier dictation's outcome still comes up on it when that one lands:
    // "N words inserted", or, when the target did not take the text, that it is in the history.
    void anEarlierOutcomeIsShownAfterTheNewestWasCancelled_data()
    {
        QTest::addColumn<bool>("targetTakes");
        QTest::addColumn<QString>("title");
        QTest::newRow("inserted") << true << QStringLiteral("2 words inserted");
        QTest::newRow("not pasted") << false << QStringLiteral("Not pasted — it is in the history");
    }

    void anEarlierOutcomeIsShownAfterTheNewestWasCancelled()
    {
        QFETCH(bool, targetTakes);
        QFETCH(QString, title);
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
        const auto inaccessible = qScopeGuard([] { qunsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON"); });
        ScriptedResponse first =
            ScriptedResponse::json(200, transcriptBody(QStringLiteral("First sentence.")));
        first.held = true;
        m_server.enqueue(first);
        QVERIFY(startLumo());
        // A target that types ^V on Ctrl+V never fetches the text.
        TargetApplication target({QStringLiteral("LumoTestTarget"), !targetTakes, 0});
        QVERIFY(target.start());
        const int before = int(m_server.requests().size());
        QVERIFY(dictate());
        QVERIFY(m_server.waitForRequests(before + 1, limitMs));

        // The HUD's title, found while it says that Lumo listens, and followed from then on.
        std::optional<AccessibleLabel> hudTitle;
        QVERIFY(dictate([&] {
            return QTest::qWaitFor(
                       [&] {
                           hudTitle =
                               AccessibleLabel::find(m_lumo->pid(), QStringLiteral("Lumo is listening …"));
                           return hudTitle.has_value();
                       },
                       limitMs) &&
                   xdotool({QStringLiteral("key"), QStringLiteral("Escape")}) &&
                   LumoProcess::waitForLogMessage(QStringLiteral("Dictation cancelled"));
        }));
        QVERIFY(hudTitle);
        QVERIFY(QTest::qWaitFor(
            [&] { return hudTitle->name() != QLatin1String("Cancelled") || !hudTitle->showing(); }, limitMs));

        m_server.releaseHeld();
        QVERIFY(QTest::qWaitFor([&] { return hudTitle->name() == title && hudTitle->showing(); }, limitMs));
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral("History saved.")));
    }

    // A failed upload keeps exactly what was captured, says so in words a user understands, and keeps the
    // provider's answer (with the secret in it) out of the log.
    void failedTranscriptionKeepsTheRecording()
    {
        m_transcription =
            ScriptedResponse::json(500, R"({"error":{"message":"internal failure, token sk-secret-4711"}})");
        QVERIFY(startLumo());
        TargetApplication target;
        QVERIFY(target.start());
        const qsizetype before = m_server.requests().size();

        QVERIFY(dictate());
        QVERIFY(LumoProcess::waitForLogMessage(QStringLiteral(
            "Dictation failed: The transcription service had a problem. Try again in a moment.")));
        QVERIFY(m_server.requests().size() > before);
        const QStringList failures =
            LumoProcess::logMessages().filter(QStringLiteral("Transcription failed: "));
        QCOMPARE(failures.size(), 1);
        const QString kept = QStringLiteral(". Captured audio kept at ");
        const qsizetype at = failures.constFirst().indexOf(kept);
        QVERIFY2(at > 0, qPrintable(failures.constFirst()));
        QFile wav(failures.constFirst().mid(at + kept.size()));
        QVERIFY(wav.open(QIODevice::ReadOnly));
        const QByteArray recovered = wavSamples(wav.readAll());
        QVERIFY(!recovered.isEmpty());
        QCOMPARE(recovered, wavSamples(m_server.requests().constLast().body));
        QCOMPARE(wav.permissions() & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
        QVERIFY(!fileLog().contains(QStringLiteral("sk-secret-4711")));
        QCOMPARE(target.text(), QString());
    }
};

QTEST_MAIN(DictationEndToEndTest)
#include "tst_DictationEndToEnd.moc"
