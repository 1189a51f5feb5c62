// lumo-test-resource: wayland
#include "Settings/CompositorBindingLines.h"

#include "Platform/Wayland/SwayBindingEvents.h"

#include "TestSway.h"
#include "TestWait.h"

#include <QTest>

// The lines the dictation page shows, added to the test services' sway configuration as they stand, fire
// when the keys are pressed on a keyboard (wtype's virtual keyboard) and reach Lumo's listener on sway's IPC
// socket with the right actions, in the order the keys went: a key let go after another key was typed too.
class CompositorBindingsUnderSwayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(TestSway::isRunning()); }

    void keysRunTheActions_data()
    {
        QTest::addColumn<LumoShortcutChoice>("shortcut");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("expected");

        // wtype's keymap gives its keys no modifiers: the modifier a held key sets comes with -M, after the
        // key went down, as a keyboard's own would.
        QTest::newRow("hold and let go")
            << LumoShortcutChoice::rightCommand
            << QStringList{"-P", "Super_R", "-M", "logo", "-s", "300", "-m", "logo", "-p", "Super_R"}
            << QStringList{"press", "release"};
        // sway runs no release binding after another key went down: the key's bar tells of the release.
        QTest::newRow("another key while held")
            << LumoShortcutChoice::rightCommand << QStringList{"-P", "Super_R", "-M", "logo", "-k", "1",
                                                               "-s", "300",     "-m", "logo", "-p", "Super_R"}
            << QStringList{"press", "release"};
        QTest::newRow("another key while a pair is held")
            << LumoShortcutChoice::leftCommandRightOption
            << QStringList{"-P", "Super_L", "-M",  "logo", "-P",    "Alt_R", "-M",   "alt", "-k",
                           "x",  "-m",      "alt", "-p",   "Alt_R", "-m",    "logo", "-p",  "Super_L"}
            << QStringList{"press", "release"};
        QTest::newRow("Esc while held")
            << LumoShortcutChoice::rightCommand
            << QStringList{"-P", "Super_R", "-M", "logo", "-k", "Escape", "-m", "logo", "-p", "Super_R"}
            << QStringList{"press", "cancel"};
        QTest::newRow("a pair held and let go")
            << LumoShortcutChoice::leftCommandRightOption
            << QStringList{"-P",  "Super_L", "-M",  "logo", "-P",    "Alt_R", "-M",   "alt", "-s",
                           "300", "-m",      "alt", "-p",   "Alt_R", "-m",    "logo", "-p",  "Super_L"}
            << QStringList{"press", "release"};
    }

    void keysRunTheActions()
    {
        QFETCH(LumoShortcutChoice, shortcut);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, expected);

        SwayBindingEvents events(TestSway::ipcSocket());
        QStringList actions;
        connect(&events, &SwayBindingEvents::dictationPressed, this, [&] { actions.append("press"); });
        connect(&events, &SwayBindingEvents::dictationReleased, this, [&] { actions.append("release"); });
        connect(&events, &SwayBindingEvents::dictationToggled, this, [&] { actions.append("toggle"); });
        connect(&events, &SwayBindingEvents::cancelPressed, this, [&] { actions.append("cancel"); });
        events.listen();
        QVERIFY(QTest::qWaitFor([&] { return events.isListening(); }, TestWait::limitMs()));

        const QStringList lines = CompositorBindingLines::sway(shortcut);
        QVERIFY(TestSway::configure(lines));
        const bool typed = TestSway::run(QStringLiteral("wtype"), keys).has_value();
        const bool arrived =
            QTest::qWaitFor([&] { return actions.size() >= expected.size(); }, TestWait::limitMs());
        QVERIFY(TestSway::unconfigure(lines));
        QVERIFY(typed);
        QVERIFY2(arrived, qPrintable(actions.join(u", ")));
        QCOMPARE(actions.mid(0, expected.size()), expected);
    }
};

QTEST_GUILESS_MAIN(CompositorBindingsUnderSwayTest)
#include "tst_CompositorBindingsUnderSway.moc"
