// lumo-test-resource: lumo-instance
// lumo-test-resource: keyboard
// lumo-test-resource: microphone
// What a screen reader reads of the real application over the desktop's accessibility bus (AT-SPI), the
// way Orca reads it: the main window's title, heading, status line (and its change when a dictation starts),
// the keys to hold, the statistics by name, the modes as a choice with plain descriptions, and no markup in
// any description.
#include "AccessibleTree.h"
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "TemporaryHome.h"
#include "X11Windows.h"
#include "XTestKeyboard.h"

#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
constexpr int limitMs = 60000;
constexpr quint16 rightSuper = 126;
constexpr quint16 escape = 1;

// The showing node with this role and name; an empty role when there is none.
AccessibleTree::Node shown(qint64 pid, const QString& role, const QString& name)
{
    const QList<AccessibleTree::Node> nodes = AccessibleTree::nodes(pid);
    const auto found = std::find_if(nodes.cbegin(), nodes.cend(), [&](const AccessibleTree::Node& node) {
        return node.showing && node.role == role && node.name == name;
    });
    return found == nodes.cend() ? AccessibleTree::Node{} : *found;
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
};

QTEST_GUILESS_MAIN(AccessibleWindowsEndToEndTest)
#include "tst_AccessibleWindowsEndToEnd.moc"
