// lumo-test-resource: keyboard
// The shortcut recorder under the test run's X server, with keys typed by xdotool through XTest: the events
// come the way a real keyboard's do, through the server's keymap to the focused window.
//
// On the layout used here the right Alt key types AltGr (ISO_Level3_Shift), as on most European layouts; the
// recorder must still take it for right Alt. xdotool is given key codes rather than keysyms: for a keysym it
// picks the lowest key code that has it (ISO_Level3_Shift is also on the key left of the right Alt's on this
// keymap), and with a modifier keysym it presses that modifier's first key as well (Super_R also presses
// Super_L).
#include "SettingsWindow/Sections/ShortcutRecorderButton.h"
#include "TestWait.h"

#include <QApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
constexpr int limitMs = 60000;
// X key codes of the keyboard's right Super and right Alt keys.
const QString rightSuper = QStringLiteral("134");
const QString rightAlt = QStringLiteral("108");

bool run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(limitMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        qWarning().noquote() << program << arguments.join(u' ')
                             << "failed:" << process.readAllStandardError();
        return false;
    }
    return true;
}

// The key each press named, as Qt read it from the keymap, by X key code.
class KeyNames : public QObject {
public:
    QHash<quint32, int> keyByCode;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<QKeyEvent*>(event);
            keyByCode.insert(key->nativeScanCode(), key->key());
        }
        return false;
    }
};
} // namespace

class ShortcutRecorderOnX11Test : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("LUMO_TEST_SERVICES"), "needs the X server of scripts/test.sh");
    }

    void rightSuperWithAltGrIsRightSuperWithRightAlt()
    {
        QVERIFY(run(QStringLiteral("setxkbmap"), {"-layout", "us", "-option", "lv3:ralt_switch"}));
        const auto restoreLayout = qScopeGuard([] {
            run(QStringLiteral("setxkbmap"), {"-layout", "us", "-option", ""});
        });
        QWidget window;
        auto* recorder = new ShortcutRecorderButton;
        (new QVBoxLayout(&window))->addWidget(recorder);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window, TestWait::limitMs()));
        QSignalSpy recorded(recorder, &ShortcutRecorderButton::recorded);
        recorder->findChild<QPushButton*>(QStringLiteral("recordShortcutButton"))->click();
        // Installed after the recorder's filter, so it sees each key before the recorder takes it.
        KeyNames names;
        qApp->installEventFilter(&names);

        QVERIFY(run(QStringLiteral("xdotool"),
                    {"keydown", rightSuper, "keydown", rightAlt, "keyup", rightAlt, "keyup", rightSuper}));
        QVERIFY(recorded.wait(limitMs));
        QCOMPARE(recorded.at(0).at(0).value<LumoShortcutChoice>(),
                 LumoShortcutChoice::rightCommandRightOption);
        QCOMPARE(recorder->statusText(), QStringLiteral("Recorded Right Super + Right Alt."));
        QCOMPARE(names.keyByCode.value(rightAlt.toUInt()), int(Qt::Key_AltGr));
        QVERIFY(!recorder->isRecording());
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ShortcutRecorderOnX11Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ShortcutRecorderOnX11.moc"
