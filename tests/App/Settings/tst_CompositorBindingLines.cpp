#include "Settings/CompositorBindingLines.h"

#include <QTest>

class CompositorBindingLinesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void linesForEachShortcut_data()
    {
        QTest::addColumn<LumoShortcutChoice>("shortcut");
        QTest::addColumn<QStringList>("sway");
        QTest::addColumn<QStringList>("hyprland");

        using C = LumoShortcutChoice;
        QTest::newRow("one Super key")
            << C::rightCommand
            << QStringList{"bindsym --no-repeat Super_R nop lumo --dictation press",
                           "bindsym --release Super_R nop lumo --dictation release",
                           "bindsym Mod4+Escape nop lumo --dictation cancel",
                           "# Lumo hears the key's release through this bar",
                           "bar {",
                           "    id lumo-dictation-key",
                           "    mode hide",
                           "    modifier Mod4",
                           "    swaybar_command true",
                           "}"}
            << QStringList{"bind = , Super_R, exec, lumo --dictation press",
                           "bindr = SUPER, Super_R, exec, lumo --dictation release",
                           "bind = SUPER, Escape, exec, lumo --dictation cancel"};
        QTest::newRow("one Alt key") << C::leftOption
                                     << QStringList{"bindsym --no-repeat Alt_L nop lumo --dictation press",
                                                    "bindsym --release Alt_L nop lumo --dictation release",
                                                    "bindsym Mod1+Escape nop lumo --dictation cancel",
                                                    "# Lumo hears the key's release through this bar",
                                                    "bar {",
                                                    "    id lumo-dictation-key",
                                                    "    mode hide",
                                                    "    modifier Mod1",
                                                    "    swaybar_command true",
                                                    "}"}
                                     << QStringList{"bind = , Alt_L, exec, lumo --dictation press",
                                                    "bindr = ALT, Alt_L, exec, lumo --dictation release",
                                                    "bind = ALT, Escape, exec, lumo --dictation cancel"};
        // The Alt key is bound, the Super key is its modifier: the side of the Super key cannot be told
        // apart in a modifier, the Alt key's side can.
        QTest::newRow("Super with Alt")
            << C::leftCommandRightOption
            << QStringList{"bindsym --no-repeat Mod4+Alt_R nop lumo --dictation press",
                           "bindsym --release Mod4+Alt_R nop lumo --dictation release",
                           "bindsym Mod4+Mod1+Escape nop lumo --dictation cancel",
                           "# Lumo hears the key's release through this bar",
                           "bar {",
                           "    id lumo-dictation-key",
                           "    mode hide",
                           "    modifier Mod4+Mod1",
                           "    swaybar_command true",
                           "}"}
            << QStringList{"bind = SUPER, Alt_R, exec, lumo --dictation press",
                           "bindr = SUPER ALT, Alt_R, exec, lumo --dictation release",
                           "bind = SUPER ALT, Escape, exec, lumo --dictation cancel"};
        QTest::newRow("the function key, which no compositor sees")
            << C::functionKey << QStringList{} << QStringList{};
    }

    void linesForEachShortcut()
    {
        QFETCH(LumoShortcutChoice, shortcut);
        QFETCH(QStringList, sway);
        QFETCH(QStringList, hyprland);
        QCOMPARE(CompositorBindingLines::sway(shortcut), sway);
        QCOMPARE(CompositorBindingLines::hyprland(shortcut, QStringLiteral("lumo")), hyprland);
    }

    void everyOfferedShortcutHasLines()
    {
        for (const LumoShortcutChoice shortcut : offeredShortcutChoices()) {
            QCOMPARE(CompositorBindingLines::sway(shortcut).filter(QStringLiteral("bindsym")).size(), 3);
            QVERIFY(CompositorBindingLines::sway(shortcut).contains(QStringLiteral("bar {")));
            QCOMPARE(CompositorBindingLines::hyprland(shortcut, QStringLiteral("lumo")).size(), 3);
        }
    }

    // The shell's quotes around a path reach the shell that Hyprland runs the command with.
    void aQuotedProgramInHyprlandsNotation()
    {
        const QString program =
            CompositorBindingLines::lumoCommand(false, QStringLiteral("/opt/My Lumo/lumo"));
        QCOMPARE(CompositorBindingLines::hyprland(LumoShortcutChoice::rightOption, program),
                 (QStringList{"bind = , Alt_R, exec, '/opt/My Lumo/lumo' --dictation press",
                              "bindr = ALT, Alt_R, exec, '/opt/My Lumo/lumo' --dictation release",
                              "bind = ALT, Escape, exec, '/opt/My Lumo/lumo' --dictation cancel"}));
    }

    void lumoCommand_data()
    {
        QTest::addColumn<bool>("onPath");
        QTest::addColumn<QString>("program");
        QTest::addColumn<QString>("command");

        QTest::newRow("installed") << true << "/usr/bin/lumo"
                                   << "lumo";
        QTest::newRow("installed, running from a build") << true << "/home/ann/src/lumo/build/App/lumo"
                                                         << "lumo";
        QTest::newRow("not on PATH") << false << "/opt/lumo-1.2/bin/lumo"
                                     << "/opt/lumo-1.2/bin/lumo";
        QTest::newRow("a space in the path") << false << "/home/ann/My Programs/lumo"
                                             << "'/home/ann/My Programs/lumo'";
        QTest::newRow("shell characters") << false << "/home/ann/a;b$(c)/lumo"
                                          << "'/home/ann/a;b$(c)/lumo'";
        QTest::newRow("a quote") << false << "/home/ann/ann's/lumo"
                                 << "'/home/ann/ann'\\''s/lumo'";
    }

    void lumoCommand()
    {
        QFETCH(bool, onPath);
        QFETCH(QString, program);
        QFETCH(QString, command);
        QCOMPARE(CompositorBindingLines::lumoCommand(onPath, program), command);
    }
};

QTEST_GUILESS_MAIN(CompositorBindingLinesTest)
#include "tst_CompositorBindingLines.moc"
