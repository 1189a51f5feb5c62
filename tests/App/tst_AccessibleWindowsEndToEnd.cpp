// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: clipboard
// lumo-test-resource: microphone
// lumo-test-timeout: 900
// lumo-test-sanitized-case: theSettingsReadToAScreenReader
// lumo-test-sanitized-case: theHUDSaysWhatBecameOfTheDictation
// What a screen reader reads of the real application over the desktop's accessibility bus (AT-SPI), the
// way Orca reads it: the main window's title, heading, status line (and its change when a dictation starts),
// the keys to hold, the statistics by name, the modes as a choice with plain descriptions, the field to try
// dictating in by name (with the keyboard, the one thing focused there), and no markup in any description;
// the settings' engines and pickers; and what the HUD says of a dictation, announced while the keyboard
// stays in the application dictated into, and never its ticking clock.
#include "AccessibleTree.h"
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "X11Windows.h"
#include "XTestKeyboard.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QRegularExpression>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int limitMs = 60000;
constexpr quint16 rightSuper = 126;
constexpr quint16 escape = 1;
constexpr quint16 tab = 15;
constexpr quint16 down = 108;
const QString radioButton = u"radio button"_s;

// The showing node with this role and name; an empty role when there is none.
AccessibleTree::Node shown(qint64 pid, const QString& role, const QString& name)
{
    const QList<AccessibleTree::Node> nodes = AccessibleTree::nodes(pid);
    const auto found = std::find_if(nodes.cbegin(), nodes.cend(), [&](const AccessibleTree::Node& node) {
        return node.showing && node.role == role && node.name == name;
    });
    return found == nodes.cend() ? AccessibleTree::Node{} : *found;
}

// Whether the showing node with this name has the keyboard. (Item views say their current item has it too.)
bool hasKeyboard(qint64 pid, const QString& name)
{
    const QList<AccessibleTree::Node> nodes = AccessibleTree::nodes(pid);
    return std::any_of(nodes.cbegin(), nodes.cend(), [&name](const AccessibleTree::Node& node) {
        return node.showing && node.focused && node.name == name;
    });
}

QString statusLine(qint64 pid)
{
    for (const AccessibleTree::Node& node : AccessibleTree::nodes(pid)) {
        if (node.showing && node.role == u"status bar"_s) {
            return node.name;
        }
    }
    return {};
}
} // namespace

class AccessibleWindowsEndToEndTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<HttpTestServer> m_provider;
    X11Windows m_windows;

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_windows.isConnected(), "needs the X display of scripts/test.sh");
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        // The engine works with a key from the environment and a provider on the loopback interface that a
        // cancelled dictation never reaches.
        m_provider = std::make_unique<HttpTestServer>();
        qputenv("LUMO_GROQ_API_ROOT", m_provider->baseUrl().toString().toUtf8());
        qputenv("GROQ_API_KEY", "gsk_accessible-0123456789");
    }

    void cleanup()
    {
        qunsetenv("GROQ_API_KEY");
        qunsetenv("LUMO_GROQ_API_ROOT");
        m_provider.reset();
        m_home.reset();
    }

    void theDashboardReadsToAScreenReader()
    {
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        const qint64 pid = lumo.pid();
        const QString idle = u"Hold Right Super — Lumo is listening"_s;
        QVERIFY(QTest::qWaitFor([&] { return statusLine(pid) == idle; }, limitMs));

        QVERIFY(AccessibleTree::shows(pid, u"frame"_s, u"Lumo"_s));
        QVERIFY(AccessibleTree::shows(pid, u"heading"_s, u"Lumo"_s));
        QVERIFY(AccessibleTree::shows(pid, u"label"_s, u"Right Super"_s));
        for (const QString& statistic :
             {u"Words today"_s, u"This week"_s, u"Time saved"_s, u"Avg. per dictation"_s}) {
            QVERIFY2(AccessibleTree::shows(pid, u"panel"_s, statistic), qPrintable(statistic));
            QVERIFY2(AccessibleTree::shows(pid, u"label"_s, statistic), qPrintable(statistic));
        }
        for (const QString& section : {u"Mode"_s, u"Try it"_s, u"History"_s}) {
            QVERIFY2(AccessibleTree::shows(pid, u"heading"_s, section), qPrintable(section));
        }
        const AccessibleTree::Node field = shown(pid, u"text"_s, u"Try it"_s);
        QCOMPARE(field.description, u"Click here, hold Right Super and say hello to Lumo."_s);
        // With the keyboard in the field, the field is what a screen reader stops at: nothing without a name
        // is focused, or can be.
        QVERIFY(AccessibleTree::focus(pid, u"text"_s, u"Try it"_s));
        QVERIFY(QTest::qWaitFor([&] { return shown(pid, u"text"_s, u"Try it"_s).focused; }, limitMs));
        for (const AccessibleTree::Node& node : AccessibleTree::nodes(pid)) {
            QVERIFY2(!node.showing || !node.name.isEmpty() || !(node.focused || node.focusable),
                     qPrintable(node.role));
        }
        const AccessibleTree::Node raw = shown(pid, u"radio button"_s, u"Raw"_s);
        QCOMPARE(raw.description, u"Inserts exactly what the engine heard — no LLM."_s);
        QVERIFY(shown(pid, u"radio button"_s, u"Clean text"_s).enabled);
        for (const AccessibleTree::Node& node : AccessibleTree::nodes(pid)) {
            QVERIFY2(!node.description.contains(u'<'),
                     qPrintable(node.role + u" "_s + node.name + u": "_s +
                                QString(node.description).replace(u'\n', u' ')));
        }

        // What Lumo is doing reaches the bus as it changes.
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        keyboard.press(rightSuper);
        QVERIFY(QTest::qWaitFor([&] { return statusLine(pid) == u"Lumo is listening …"_s; }, limitMs));
        keyboard.tap(escape);
        keyboard.release(rightSuper);
        QVERIFY(QTest::qWaitFor([&] { return statusLine(pid) != u"Lumo is listening …"_s; }, limitMs));
        QVERIFY(LumoProcess::waitForLogMessage(u"Dictation cancelled"_s));
        QVERIFY(lumo.terminate(limitMs));
    }

    // The settings as a screen reader reads them: the engines as a choice, the chosen one checked and each
    // described by its speed and badges, the pickers named by their labels with their choice selected in
    // their lists, the key access's state in words. By the keys alone the engines are one choice: Down
    // chooses the next card, heard as the checked radio button in focus, and Tab goes on to its key.
    void theSettingsReadToAScreenReader_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("title");
        QTest::newRow("dictation") << u"dictation"_s << u"Dictation"_s;
        QTest::newRow("engine") << u"engine"_s << u"Engine"_s;
    }

    void theSettingsReadToAScreenReader()
    {
        QFETCH(QString, page);
        QFETCH(QString, title);
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start({u"--settings"_s, page}));
        const qint64 pid = lumo.pid();
        QVERIFY(QTest::qWaitFor([&] { return AccessibleTree::shows(pid, u"frame"_s, title); }, limitMs));
        if (page == u"dictation"_s) {
            QVERIFY(AccessibleTree::shows(pid, u"combo box"_s, u"Shortcut"_s));
            // Its choice is the selected item of its list.
            QVERIFY(shown(pid, u"list item"_s, u"Right Super"_s).selected);
            QVERIFY(!shown(pid, u"list item"_s, u"Left Super"_s).selected);
            QVERIFY(AccessibleTree::shows(pid, u"combo box"_s, u"Language"_s));
            QVERIFY(
                QTest::qWaitFor([&] { return AccessibleTree::shows(pid, u"label"_s, u"Ready"_s); }, limitMs));
        } else {
            QVERIFY(AccessibleTree::shows(pid, u"combo box"_s, u"Language"_s));
            const AccessibleTree::Node groq = shown(pid, u"radio button"_s, u"Groq Whisper"_s);
            QVERIFY(groq.checked);
            QCOMPARE(groq.description, u"Batch — very fast, Cloud, Key set"_s);
            const AccessibleTree::Node other = shown(pid, u"radio button"_s, u"ElevenLabs Scribe"_s);
            QCOMPARE(other.role, u"radio button"_s);
            QVERIFY(!other.checked);

            const QList<quint32> window = m_windows.viewableWindows(u"lumo"_s, title + u" — Lumo"_s);
            QCOMPARE(window.size(), 1);
            m_windows.requestActivation(window.constFirst());
            QVERIFY(
                QTest::qWaitFor([&] { return m_windows.activeWindow() == window.constFirst(); }, limitMs));
            QVERIFY(AccessibleTree::focus(pid, radioButton, u"Groq Whisper"_s));
            QVERIFY(QTest::qWaitFor([&] { return hasKeyboard(pid, u"Groq Whisper"_s); }, limitMs));
            XTestKeyboard keyboard;
            QVERIFY(keyboard.isConnected());
            keyboard.tap(down);
            QVERIFY(QTest::qWaitFor([&] { return hasKeyboard(pid, u"OpenAI Realtime"_s); }, limitMs));
            QVERIFY(QTest::qWaitFor([&] { return shown(pid, radioButton, u"OpenAI Realtime"_s).checked; },
                                    limitMs));
            const AccessibleTree::Node left = shown(pid, radioButton, u"Groq Whisper"_s);
            QVERIFY(!left.checked);
            QVERIFY(!left.focused);
            keyboard.tap(tab);
            QVERIFY(QTest::qWaitFor([&] { return hasKeyboard(pid, u"API key"_s); }, limitMs));
            QVERIFY(!hasKeyboard(pid, u"OpenAI Realtime"_s));
        }
        QVERIFY(lumo.terminate(limitMs));
    }

    // What became of a dictation reaches a screen reader from the HUD, while the keyboard stays in the
    // application dictated into: the HUD is a notification named by its title and described by the line
    // under it, announced as it shows and anew as that changes, from listening through forging to the
    // outcome.
    void theHUDSaysWhatBecameOfTheDictation_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("targetTakesThePaste");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("line");
        const QString spoken = u"Hello from the screen reader test."_s;
        QTest::newRow("inserted") << 200 << true << u"6 words inserted"_s << spoken;
        QTest::newRow("not pasted") << 200 << false << u"Not pasted — it is in the history"_s << spoken;
        QTest::newRow("failed")
            << 500 << true << u"Lumo hit a snag"_s
            << u"The transcription service had a problem. Try again in a moment. Your recording "
               u"was kept: the Diagnostics window shows where."_s;
    }

    void theHUDSaysWhatBecameOfTheDictation()
    {
        QFETCH(int, status);
        QFETCH(bool, targetTakesThePaste);
        QFETCH(QString, title);
        QFETCH(QString, line);
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        PacedMicrophone microphone;
        ScriptedResponse answer =
            status == 200 ? ScriptedResponse::json(200, ProviderMessages::transcriptBody(
                                                            u"Hello from the screen reader test."_s))
                          : ScriptedResponse::json(status, R"({"error":{"message":"internal failure"}})");
        // Held until the test has heard the forging.
        answer.held = true;
        m_provider->enqueue(answer);
        const AccessibleTree::Announcements announcements;
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(LumoProcess::waitForLogMessage(u"Hotkey installed"_s));
        const qint64 pid = lumo.pid();
        // A text field that types ^V on Ctrl+V never takes the text.
        TargetApplication target({u"LumoTestTarget"_s, !targetTakesThePaste, 0});
        QVERIFY(target.start());

        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        keyboard.press(rightSuper);
        const auto heard = [&](const QString& name) {
            return QTest::qWaitFor([&] { return announcements.shown(pid, u"notification"_s, name); },
                                   limitMs);
        };
        QVERIFY(heard(u"Lumo is listening …"_s));
        // Speech begins a moment after the key, as a person's does.
        QTest::qWait(400);
        microphone.play(TestMicrophone::sine(16000));
        QTest::qWait(1200);
        keyboard.release(rightSuper);
        QVERIFY(heard(u"Lumo is forging the text …"_s));
        // The clock ran on the card while the key was held, and none of its ticks was announced.
        static const QRegularExpression clock(u"^\\d+:\\d\\d$"_s);
        for (const AccessibleTree::Announcements::Heard& one : announcements.heard(pid)) {
            QVERIFY2(!clock.match(one.node.name).hasMatch(), qPrintable(one.event + u" "_s + one.node.name));
        }
        QVERIFY(m_provider->waitForRequests(1, limitMs));
        m_provider->releaseHeld();
        QVERIFY(heard(title));

        const QList<AccessibleTree::Announcements::Heard> outcome = announcements.heard(pid);
        const auto said = std::find_if(outcome.crbegin(), outcome.crend(), [&](const auto& one) {
            return one.node.role == u"notification"_s && one.node.name == title;
        });
        QCOMPARE(said->node.description, line);
        // The keyboard never left the application dictated into.
        QCOMPARE(target.focusLosses(), std::optional<int>(0));
        QVERIFY(lumo.terminate(limitMs));
    }
};

QTEST_GUILESS_MAIN(AccessibleWindowsEndToEndTest)
#include "tst_AccessibleWindowsEndToEnd.moc"
