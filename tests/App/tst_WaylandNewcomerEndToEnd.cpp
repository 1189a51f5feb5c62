// lumo-test-resource: lumo-instance
// lumo-test-resource: microphone
// lumo-test-resource: wayland
// lumo-test-resource: former-keyring
// lumo-test-sanitized-case: theFirstStartSaysWhatToAddAndTicksAtTheFirstPress
// The real application as a newcomer meets it on a Wayland session (the test services' headless sway, which
// offers no global-shortcuts portal), read and pressed over the desktop's accessibility bus as a screen
// reader would: the first start before sway has Lumo's lines, where the guide says what to add and claims
// nothing until sway reports the first press of the key; the dashboard of a start with the lines in place,
// without a false warning; and a compositor that neither hands keys over nor tells of its bindings (sway, its
// lines removed, with Lumo not told it runs there), where the guide is passed with the command of a custom
// shortcut that toggles.
#include "AccessibleTree.h"
#include "HttpTestServer.h"
#include "LumoProcess.h"
#include "PacedMicrophone.h"
#include "ProviderMessages.h"
#include "SwayKeyboard.h"
#include "TemporaryHome.h"
#include "TestMicrophone.h"
#include "TestSway.h"
#include "TestWait.h"

#include "LinuxWording.h"
#include "Settings/CompositorBindingLines.h"
#include "Settings/LumoDefaultsKeys.h"

#include "Platform/UserDefaults.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {
const QString pushButton = u"push button"_s;
const QString label = u"label"_s;
const QString listening = u"Lumo is listening for the key."_s;

// The lines the dictation page shows for Lumo's default key.
QStringList bindings()
{
    return CompositorBindingLines::sway(LumoShortcutChoice::rightCommand);
}

// The showing node with this role whose name `matches`; an empty role when there is none.
AccessibleTree::Node shownNode(qint64 pid, const QString& role,
                               const std::function<bool(const QString&)>& matches)
{
    const QList<AccessibleTree::Node> nodes = AccessibleTree::nodes(pid);
    const auto found = std::find_if(nodes.cbegin(), nodes.cend(), [&](const AccessibleTree::Node& node) {
        return node.showing && node.role == role && matches(node.name);
    });
    return found == nodes.cend() ? AccessibleTree::Node{} : *found;
}

AccessibleTree::Node shownNode(qint64 pid, const QString& role, const QString& name)
{
    return shownNode(pid, role, [&name](const QString& shown) { return shown == name; });
}

bool waitUntil(const std::function<bool()>& condition)
{
    return QTest::qWaitFor(condition, TestWait::limitMs());
}

// What a custom shortcut of the desktop's runs.
bool dictationCommand(const QString& action)
{
    QProcess lumo;
    lumo.start(QStringLiteral(LUMO_EXECUTABLE), {QStringLiteral("--dictation"), action});
    return lumo.waitForFinished(TestWait::limitMs()) && lumo.exitStatus() == QProcess::NormalExit &&
           lumo.exitCode() == 0;
}
} // namespace

class WaylandNewcomerEndToEndTest : public QObject {
    Q_OBJECT

    HttpTestServer m_server;
    QTemporaryDir m_output;
    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<PacedMicrophone> m_microphone;
    std::unique_ptr<LumoProcess> m_lumo;
    bool m_configured = false;

    qint64 pid() const { return m_lumo->pid(); }
    QString errorOutputPath() const { return m_output.filePath(u"lumo.err"_s); }

    // Lumo on the Wayland session; `toldOfSway`: with sway's IPC socket in its environment, as a sway session
    // gives it, else as on a compositor Lumo knows nothing of. Its error output is kept.
    bool startLumo(bool toldOfSway)
    {
        if (toldOfSway) {
            qputenv("SWAYSOCK", TestSway::ipcSocket().toUtf8());
        } else {
            qunsetenv("SWAYSOCK");
        }
        m_lumo = std::make_unique<LumoProcess>(QStringLiteral(LUMO_EXECUTABLE));
        m_lumo->process().setProcessChannelMode(QProcess::SeparateChannels);
        m_lumo->process().setStandardErrorFile(errorOutputPath());
        return m_lumo->start();
    }

    bool configure()
    {
        m_configured = TestSway::configure(bindings());
        return m_configured;
    }

    bool shows(const QString& role, const QString& name) const
    {
        return AccessibleTree::shows(pid(), role, name);
    }
    bool press(const QString& name) const
    {
        return waitUntil([&] { return AccessibleTree::press(pid(), pushButton, name); });
    }
    bool continueEnabled() const { return shownNode(pid(), pushButton, u"Continue"_s).enabled; }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(TestSway::isRunning(), "needs the sway of scripts/test.sh");
        QVERIFY2(!TestMicrophone::fifo().isEmpty(), "needs the sound server of scripts/test.sh");
        QVERIFY(m_output.isValid());
        // A dictation the key starts here hears nothing the provider would write down.
        m_server.setDefaultResponse(ScriptedResponse::json(200, ProviderMessages::transcriptBody(QString())));
        qputenv("LUMO_GROQ_API_ROOT", m_server.baseUrl().toString().toUtf8());
        m_microphone = std::make_unique<PacedMicrophone>();
        // The session Lumo is started in: Wayland, with an X display beside it as Xwayland would give.
        qputenv("XDG_SESSION_TYPE", "wayland");
        qputenv("WAYLAND_DISPLAY", TestSway::display().toUtf8());
        qunsetenv("XDG_CURRENT_DESKTOP");
        // The windows are read and pressed through the accessibility bus.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        qputenv("GROQ_API_KEY", "gsk_wayland-newcomer-0123456789");
    }

    void cleanup()
    {
        if (m_lumo) {
            QVERIFY(m_lumo->terminate());
            m_lumo.reset();
        }
        if (m_configured) {
            QVERIFY(TestSway::unconfigure(bindings()));
            m_configured = false;
        }
        m_home.reset();
    }

    // The first start, before the lines are in sway's configuration: the welcome says the key needs them, the
    // permissions step shows them with their Copy button, where they go and how sway takes them, and holds
    // the guide; nothing claims the key works. The lines added and sway reloaded, the first press of the key
    // (which sway reports) turns the step to ready. Qt is not asked for what only its X11 tray has.
    void theFirstStartSaysWhatToAddAndTicksAtTheFirstPress()
    {
        QVERIFY(startLumo(true));
        QVERIFY(waitUntil([&] { return shows(label, LinuxWording::swayLinesNeededSentence()); }));
        QVERIFY(!shows(label, u"Hold — speak — release"_s));
        QVERIFY(press(u"Begin"_s));
        QVERIFY(waitUntil([&] { return shows(label, LinuxWording::swayBindingsInstruction()); }));
        QVERIFY(shows(label, bindings().join(u'\n')));
        QVERIFY(shows(pushButton, u"Copy"_s));
        QVERIFY(!shows(label, listening));
        QVERIFY(!continueEnabled());

        QVERIFY(configure());
        SwayKeyboard keyboard(TestSway::display());
        QVERIFY(keyboard.isReady());
        QVERIFY(keyboard.press());
        QVERIFY(keyboard.release());
        QVERIFY(waitUntil([&] { return shows(label, listening); }));
        QVERIFY(!shows(label, LinuxWording::swayBindingsInstruction()));
        QVERIFY(waitUntil([&] { return continueEnabled(); }));

        QFile errors(errorOutputPath());
        QVERIFY(errors.open(QIODevice::ReadOnly));
        const QByteArray written = errors.readAll();
        QVERIFY2(!written.contains("No such signal"), written.constData());
    }

    // A start with the lines in place and the guide done, as after a restart: the dashboard shows the key
    // ready and no warning that it does not reach Lumo.
    void theDashboardOfAStartWithTheLinesWarnsOfNothing()
    {
        QVERIFY(configure());
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        QVERIFY(startLumo(true));
        QVERIFY(LumoProcess::waitForLogMessage(u"Hotkey handed over by the desktop"_s, TestWait::limitMs()));
        QVERIFY(waitUntil([&] { return shows(u"status bar"_s, u"Hold Right Super — Lumo is listening"_s); }));
        QVERIFY(shows(label, u"Hold — speak — release"_s));
        QVERIFY(shows(label, u"Right Super"_s));
        QVERIFY(!shows(label, LinuxWording::waylandDesktop().keyboardAccessMissingWarning()));
        QVERIFY(!shows(label, LinuxWording::swayBindingsInstruction()));
    }

    // A compositor that neither hands keys over nor tells of its bindings: the guide shows the command of a
    // custom shortcut, ready to copy, lets the user go on, and ticks the row once the command has been used
    // (once to start a dictation, once to end it).
    void withoutPortalOrBindingsTheGuideIsPassedWithTheToggleCommand()
    {
        QVERIFY(startLumo(false));
        QVERIFY(waitUntil([&] { return shows(label, LinuxWording::customShortcutNeededSentence()); }));
        QVERIFY(shows(label, LinuxWording::customShortcutWelcomeLine()));
        QVERIFY(press(u"Begin"_s));
        QVERIFY(waitUntil([&] { return shows(label, LinuxWording::customShortcutInstruction()); }));
        const AccessibleTree::Node command = shownNode(
            pid(), label, [](const QString& name) { return name.endsWith(u"lumo --dictation toggle"_s); });
        QVERIFY2(!command.role.isEmpty(), "the command to bind");
        QVERIFY(!shows(label, listening));
        QVERIFY(waitUntil([&] { return continueEnabled(); }));

        const qsizetype recordings = LumoProcess::logMessages().count(u"Recording started"_s);
        QVERIFY(dictationCommand(u"toggle"_s));
        QVERIFY(
            waitUntil([&] { return LumoProcess::logMessages().count(u"Recording started"_s) > recordings; }));
        QVERIFY(dictationCommand(u"toggle"_s));
        QVERIFY(waitUntil([&] { return shows(label, listening); }));
        QVERIFY(!shows(label, LinuxWording::customShortcutInstruction()));

        QVERIFY(press(u"Continue"_s));
        QVERIFY(waitUntil([&] { return shows(u"radio button"_s, u"Groq"_s); }));
    }
};

QTEST_GUILESS_MAIN(WaylandNewcomerEndToEndTest)
#include "tst_WaylandNewcomerEndToEnd.moc"
