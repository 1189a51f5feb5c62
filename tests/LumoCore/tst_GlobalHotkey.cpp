// lumo-test-resource: keyboard
#include "GlobalHotkey.h"
#include "Platform/KeyCodes.h"
#include "Platform/X11/X11KeyboardMonitor.h"
#include "TestWait.h"
#include "XTestKeyboard.h"

#include <QHash>
#include <QTest>

namespace {
using Key = GlobalHotkey::Key;

// evdev codes of the keys the tests press.
const QHash<QString, quint16> evdevCodes{
    {QStringLiteral("Esc"), 1},      {QStringLiteral("1"), 2},      {QStringLiteral("9"), 10},
    {QStringLiteral("A"), 30},       {QStringLiteral("LCtrl"), 29}, {QStringLiteral("LShift"), 42},
    {QStringLiteral("RShift"), 54},  {QStringLiteral("LAlt"), 56},  {QStringLiteral("Caps"), 58},
    {QStringLiteral("RCtrl"), 97},   {QStringLiteral("RAlt"), 100}, {QStringLiteral("LSuper"), 125},
    {QStringLiteral("RSuper"), 126},
};

GlobalHotkey::Shortcut shortcutFrom(const QString& names)
{
    GlobalHotkey::Shortcut shortcut;
    for (const QString& name : names.split(QLatin1Char('+'), Qt::SkipEmptyParts)) {
        for (Key key : GlobalHotkey::allCases) {
            if (GlobalHotkey::caseName(key) == name) {
                shortcut.keys.insert(key);
            }
        }
    }
    return shortcut;
}

// What a hotkey told its owner, in order: "DOWN", "UP" and the diagnostic lines.
struct Owner {
    QStringList edges;
    QStringList lines;
    QList<quint16> forwarded;
    int blockedReports = 0;

    std::unique_ptr<GlobalHotkey> make(const QString& shortcut)
    {
        auto hotkey = std::make_unique<GlobalHotkey>(
            std::make_unique<X11KeyboardMonitor>(), shortcutFrom(shortcut),
            [this](const QString& line) { lines.append(line); },
            [this] { edges.append(QStringLiteral("DOWN")); }, [this] { edges.append(QStringLiteral("UP")); });
        hotkey->onKeyDownWhileActive = [this](quint16 keyCode) { forwarded.append(keyCode); };
        hotkey->onTapBlocked = [this](std::optional<qint32> pid) {
            if (!pid) {
                ++blockedReports;
            }
        };
        return hotkey;
    }
    bool hasLine(const QString& text) const { return lines.contains(text); }
};
} // namespace

class GlobalHotkeyTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void keys()
    {
        QCOMPARE(std::size(GlobalHotkey::allCases), size_t(6));
        for (Key key : GlobalHotkey::allCases) {
            QCOMPARE(GlobalHotkey::keyFromRawValue(static_cast<quint16>(key)), key);
        }
        for (quint16 notAKey : {56, 57, 59, 60, 0, 53}) {
            QVERIFY(!GlobalHotkey::keyFromRawValue(notAKey));
        }
        QCOMPARE(static_cast<quint16>(Key::rightOption), quint16(61));
        QCOMPARE(static_cast<quint16>(Key::function), quint16(63));
        QCOMPARE(shortcutFrom(QStringLiteral("rightCommand+rightOption")),
                 shortcutFrom(QStringLiteral("rightOption+rightCommand")));
        QCOMPARE(qHash(shortcutFrom(QStringLiteral("rightCommand+rightOption"))),
                 qHash(shortcutFrom(QStringLiteral("rightOption+rightCommand"))));
    }

    void keyCodes_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("virtualKeyCode");
        QTest::newRow("Esc") << QStringLiteral("Esc") << 53;
        QTest::newRow("1") << QStringLiteral("1") << 18;
        QTest::newRow("9") << QStringLiteral("9") << 25;
        QTest::newRow("A") << QStringLiteral("A") << 0;
        QTest::newRow("right Alt is right Option") << QStringLiteral("RAlt") << 61;
        QTest::newRow("left Alt is left Option") << QStringLiteral("LAlt") << 58;
        QTest::newRow("right Super is right Command") << QStringLiteral("RSuper") << 54;
        QTest::newRow("left Super is left Command") << QStringLiteral("LSuper") << 55;
        QTest::newRow("right Control") << QStringLiteral("RCtrl") << 62;
        QTest::newRow("left Control") << QStringLiteral("LCtrl") << 59;
    }

    void keyCodes()
    {
        QFETCH(QString, key);
        QFETCH(int, virtualKeyCode);
        const quint16 evdev = evdevCodes.value(key);
        QCOMPARE(KeyCodes::virtualKeyCode(evdev), quint16(virtualKeyCode));
        QCOMPARE(KeyCodes::evdevCode(quint16(virtualKeyCode)), evdev);
    }

    void describe_data()
    {
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QString>("expected");
        QTest::newRow("empty") << QString() << QStringLiteral("none");
        QTest::newRow("function and left command")
            << QStringLiteral("function+leftCommand") << QStringLiteral("leftCommand+function");
        QTest::newRow("right pair") << QStringLiteral("rightOption+rightCommand")
                                    << QStringLiteral("rightCommand+rightOption");
        QTest::newRow("all")
            << QStringLiteral("function+rightControl+rightOption+leftOption+rightCommand+leftCommand")
            << QStringLiteral("leftCommand+rightCommand+leftOption+rightOption+rightControl+function");
    }

    void describe()
    {
        QFETCH(QString, keys);
        QFETCH(QString, expected);
        QCOMPARE(GlobalHotkey::describe(shortcutFrom(keys).keys), expected);
    }

    void errorTexts()
    {
        const QString accessibility = HotkeyError(HotkeyError::Kind::accessibilityNotGranted).description();
        const QString tap = HotkeyError(HotkeyError::Kind::cannotCreateTap).description();
        QCOMPARE(accessibility.count(QLatin1Char('\n')), 1);
        QCOMPARE(tap.count(QLatin1Char('\n')), 1);
        // Nothing to grant on this desktop: the text names what the session lacks.
        QCOMPARE(
            accessibility.section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("Global hotkeys need an X11 session with XInput 2.1 and XTest, which this desktop "
                           "does not provide."));
        QVERIFY(!accessibility.contains(QStringLiteral("Accessibility")));
        QCOMPARE(accessibility.section(QLatin1Char('\n'), 1), tap.section(QLatin1Char('\n'), 1));
        QVERIFY(!tap.contains(QStringLiteral("System Settings")));
        QVERIFY(HotkeyError(HotkeyError::Kind::cannotCreateTap) ==
                HotkeyError(HotkeyError::Kind::cannotCreateTap));
        QVERIFY(!(HotkeyError(HotkeyError::Kind::cannotCreateTap) ==
                  HotkeyError(HotkeyError::Kind::accessibilityNotGranted)));
        QCOMPARE(qHash(HotkeyError(HotkeyError::Kind::cannotCreateTap)),
                 qHash(HotkeyError(HotkeyError::Kind::cannotCreateTap)));
    }

    // The shortcut logic alone: key transitions in, edges out. A step is "+Key" (press) or "-Key" (release);
    // the expected text is the steps with DOWN and UP where the hotkey reports an edge.
    void edges_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QString>("expected");
        QTest::newRow("single key") << "rightOption"
                                    << "+RAlt DOWN -RAlt UP +RAlt DOWN -RAlt UP";
        QTest::newRow("pair in either order")
            << "rightCommand+rightOption"
            << "+RAlt +RSuper DOWN -RSuper UP +RSuper DOWN -RAlt UP -RSuper";
        QTest::newRow("the other key of a family adds nothing")
            << "rightCommand+rightOption"
            << "+RSuper +RAlt DOWN +LAlt -LAlt -RAlt UP -RSuper";
        QTest::newRow("extra keys are allowed") << "leftCommand"
                                                << "+RAlt +LSuper DOWN -RAlt -LSuper UP";
        QTest::newRow("twin keeps the family held") << "rightCommand"
                                                    << "+LSuper +RSuper DOWN -RSuper -LSuper UP";
        QTest::newRow("twin pressed first, released first") << "rightOption"
                                                            << "+RAlt DOWN +LAlt -RAlt -LAlt UP";
        QTest::newRow("shift, caps lock and left control are not keys")
            << "rightControl"
            << "+LShift +Caps +LCtrl +RShift -RShift -LCtrl -Caps -LShift";
        QTest::newRow("empty shortcut never goes down") << ""
                                                        << "+RSuper +RAlt -RAlt -RSuper";
        QTest::newRow("function is never seen") << "function"
                                                << "+RCtrl +RAlt -RAlt -RCtrl";
        QTest::newRow("ordinary keys do not count") << "rightControl"
                                                    << "+A +RCtrl DOWN -A -RCtrl UP";
    }

    void edges()
    {
        QFETCH(QString, shortcut);
        QFETCH(QString, expected);
        Owner owner;
        auto hotkey = owner.make(shortcut);
        QStringList transcript;
        for (const QString& step : expected.split(QLatin1Char(' '))) {
            if (step == QLatin1String("DOWN") || step == QLatin1String("UP")) {
                continue;
            }
            QVERIFY2(evdevCodes.contains(step.mid(1)), qPrintable(step));
            transcript.append(step);
            owner.edges.clear();
            hotkey->handleKeyEvent(evdevCodes.value(step.mid(1)), step.startsWith(QLatin1Char('+')));
            transcript.append(owner.edges);
        }
        QCOMPARE(transcript.join(QLatin1Char(' ')), expected);
    }

    void diagnosticLines()
    {
        Owner owner;
        auto empty = owner.make(QString());
        empty->handleKeyEvent(evdevCodes.value(QStringLiteral("RSuper")), true);
        QCOMPARE(owner.lines,
                 QStringList{QStringLiteral(
                     "Global hotkey flagsChanged key=rightCommand, pressed=rightCommand, target=none, "
                     "matched=false")});

        owner.lines.clear();
        auto pair = owner.make(QStringLiteral("rightCommand+rightOption"));
        for (const char* key : {"LShift", "Caps", "LCtrl", "RShift", "Esc"}) {
            pair->handleKeyEvent(evdevCodes.value(QString::fromLatin1(key)), true);
        }
        QVERIFY(owner.lines.isEmpty());
        pair->handleKeyEvent(evdevCodes.value(QStringLiteral("RAlt")), true);
        pair->handleKeyEvent(evdevCodes.value(QStringLiteral("RSuper")), true);
        QCOMPARE(
            owner.lines,
            (QStringList{QStringLiteral("Global hotkey flagsChanged key=rightOption, pressed=rightOption, "
                                        "target=rightCommand+rightOption, matched=false"),
                         QStringLiteral("Global hotkey flagsChanged key=rightCommand, "
                                        "pressed=rightCommand+rightOption, target=rightCommand+rightOption, "
                                        "matched=true"),
                         QStringLiteral("Global hotkey down")}));
    }

    void forwarding_data()
    {
        QTest::addColumn<int>("answer"); // -1: no shouldForwardKeyDown
        QTest::addColumn<bool>("holdShortcut");
        QTest::addColumn<bool>("forwarded");
        QTest::newRow("unset, not held") << -1 << false << false;
        QTest::newRow("unset, held") << -1 << true << true;
        QTest::newRow("yes, not held") << 1 << false << true;
        QTest::newRow("no, held") << 0 << true << false;
    }

    void forwarding()
    {
        QFETCH(int, answer);
        QFETCH(bool, holdShortcut);
        QFETCH(bool, forwarded);
        Owner owner;
        auto hotkey = owner.make(QStringLiteral("rightControl"));
        if (answer >= 0) {
            hotkey->shouldForwardKeyDown = [answer] { return answer == 1; };
        }
        if (holdShortcut) {
            hotkey->handleKeyEvent(evdevCodes.value(QStringLiteral("RCtrl")), true);
        }
        for (const char* key : {"Esc", "1", "1", "9"}) {
            hotkey->handleKeyEvent(evdevCodes.value(QString::fromLatin1(key)), true);
            hotkey->handleKeyEvent(evdevCodes.value(QString::fromLatin1(key)), false);
        }
        QCOMPARE(owner.forwarded, forwarded ? QList<quint16>({53, 18, 18, 25}) : QList<quint16>());
    }

    void uninstallWithoutInstall()
    {
        Owner owner;
        auto hotkey = owner.make(QStringLiteral("rightControl"));
        hotkey->handleKeyEvent(evdevCodes.value(QStringLiteral("RCtrl")), true);
        hotkey->uninstall();
        hotkey->uninstall();
        hotkey->handleKeyEvent(evdevCodes.value(QStringLiteral("RCtrl")), false);
        QCOMPARE(owner.edges, QStringList{QStringLiteral("DOWN")});
    }

    // From here on against the X server of the test session.
    void displayIsUsable()
    {
        QVERIFY2(!qEnvironmentVariableIsEmpty("DISPLAY"), "run through scripts/test.sh");
        Owner owner;
        QVERIFY(owner.make(QStringLiteral("rightControl"))->hasAccessibility(false));
        QVERIFY(!GlobalHotkey::secureInputHolderPID());
    }

    void noDisplayMeansNoHotkey()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":4095");
        Owner owner;
        auto hotkey = owner.make(QStringLiteral("rightControl"));
        QVERIFY(!hotkey->hasAccessibility(true));
        std::optional<HotkeyError> failure;
        try {
            hotkey->install();
        } catch (const HotkeyError& error) {
            failure = error;
        }
        qputenv("DISPLAY", display);
        QVERIFY(failure);
        QCOMPARE(failure->kind(), HotkeyError::Kind::cannotCreateTap);
        QVERIFY(!owner.hasLine(QStringLiteral("Global hotkey event tap installed. shortcut=rightControl")));
    }

    void keyboardEdges_data()
    {
        QTest::addColumn<QString>("shortcut");
        QTest::addColumn<QStringList>("keys");
        QTest::newRow("right Option") << "rightOption" << QStringList{"RAlt"};
        QTest::newRow("left Option") << "leftOption" << QStringList{"LAlt"};
        QTest::newRow("right Command") << "rightCommand" << QStringList{"RSuper"};
        QTest::newRow("left Command") << "leftCommand" << QStringList{"LSuper"};
        QTest::newRow("right Control") << "rightControl" << QStringList{"RCtrl"};
        QTest::newRow("right Command+right Option")
            << "rightCommand+rightOption" << QStringList{"RSuper", "RAlt"};
        QTest::newRow("right Command+left Option")
            << "rightCommand+leftOption" << QStringList{"RSuper", "LAlt"};
        QTest::newRow("left Command+right Option")
            << "leftCommand+rightOption" << QStringList{"LSuper", "RAlt"};
        QTest::newRow("left Command+left Option")
            << "leftCommand+leftOption" << QStringList{"LSuper", "LAlt"};
    }

    void keyboardEdges()
    {
        QFETCH(QString, shortcut);
        QFETCH(QStringList, keys);
        XTestKeyboard keyboard;
        QVERIFY(keyboard.isConnected());
        Owner owner;
        auto hotkey = owner.make(shortcut);
        hotkey->install();
        QVERIFY(owner.hasLine(QStringLiteral("Global hotkey event tap installed. shortcut=") + shortcut));

        for (const QString& key : keys) {
            keyboard.press(evdevCodes.value(key));
        }
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, QStringList{QStringLiteral("DOWN")}, TestWait::limitMs());
        keyboard.release(evdevCodes.value(keys.last()));
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                  TestWait::limitMs());
        keyboard.releaseAll();
        keyboard.tap(evdevCodes.value(QStringLiteral("A")));
        for (const QString& key : keys) {
            keyboard.press(evdevCodes.value(key));
        }
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges.size(), 3, TestWait::limitMs());
        keyboard.releaseAll();
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges,
                                  (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP"),
                                               QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                  TestWait::limitMs());
    }

    void twinsHeldTogether()
    {
        XTestKeyboard keyboard;
        Owner owner;
        auto hotkey = owner.make(QStringLiteral("rightOption"));
        hotkey->install();
        keyboard.press(evdevCodes.value(QStringLiteral("RAlt")));
        keyboard.press(evdevCodes.value(QStringLiteral("LAlt")));
        keyboard.release(evdevCodes.value(QStringLiteral("RAlt")));
        // The left key keeps the family held: nothing ends until it is let go too.
        QTRY_VERIFY_WITH_TIMEOUT(
            owner.hasLine(QStringLiteral("Global hotkey flagsChanged key=rightOption, "
                                         "pressed=leftOption+rightOption, target=rightOption, "
                                         "matched=true")),
            TestWait::limitMs());
        QCOMPARE(owner.edges, QStringList{QStringLiteral("DOWN")});
        keyboard.release(evdevCodes.value(QStringLiteral("LAlt")));
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                  TestWait::limitMs());
    }

    void keyHeldBeforeInstall()
    {
        XTestKeyboard keyboard;
        keyboard.press(evdevCodes.value(QStringLiteral("RAlt")));
        Owner owner;
        auto hotkey = owner.make(QStringLiteral("rightCommand+rightOption"));
        hotkey->install();
        QVERIFY(owner.edges.isEmpty());
        keyboard.press(evdevCodes.value(QStringLiteral("RSuper")));
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, QStringList{QStringLiteral("DOWN")}, TestWait::limitMs());
        keyboard.release(evdevCodes.value(QStringLiteral("RAlt")));
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                  TestWait::limitMs());
    }

    void escapeAndDigitsWhileForwarding()
    {
        XTestKeyboard keyboard;
        Owner owner;
        auto hotkey = owner.make(QStringLiteral("rightControl"));
        bool forwarding = false;
        int asked = 0;
        hotkey->shouldForwardKeyDown = [&] {
            ++asked;
            return forwarding;
        };
        hotkey->install();

        keyboard.press(evdevCodes.value(QStringLiteral("RCtrl")));
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, QStringList{QStringLiteral("DOWN")}, TestWait::limitMs());
        keyboard.tap(evdevCodes.value(QStringLiteral("Esc")));
        keyboard.tap(evdevCodes.value(QStringLiteral("1")));
        QTRY_COMPARE_WITH_TIMEOUT(asked, 2, TestWait::limitMs());
        QVERIFY(owner.forwarded.isEmpty());
        forwarding = true;
        keyboard.tap(evdevCodes.value(QStringLiteral("A")));
        keyboard.tap(evdevCodes.value(QStringLiteral("Esc")));
        keyboard.tap(evdevCodes.value(QStringLiteral("9")));
        QTRY_COMPARE_WITH_TIMEOUT(owner.forwarded, (QList<quint16>{0, 53, 25}), TestWait::limitMs());
        keyboard.release(evdevCodes.value(QStringLiteral("RCtrl")));
        keyboard.tap(evdevCodes.value(QStringLiteral("1")));
        QTRY_COMPARE_WITH_TIMEOUT(owner.forwarded, (QList<quint16>{0, 53, 25, 18}), TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                  TestWait::limitMs());
    }

    void reconnectsAfterTheConnectionDrops_data()
    {
        QTest::addColumn<bool>("releasedMeanwhile");
        QTest::newRow("still held") << false;
        QTest::newRow("released while disconnected") << true;
    }

    void reconnectsAfterTheConnectionDrops()
    {
        QFETCH(bool, releasedMeanwhile);
        XTestKeyboard keyboard;
        Owner owner;
        auto hotkey = owner.make(QStringLiteral("rightControl"));
        hotkey->install();
        keyboard.press(evdevCodes.value(QStringLiteral("RCtrl")));
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges, QStringList{QStringLiteral("DOWN")}, TestWait::limitMs());

        hotkey->breakConnection();
        if (releasedMeanwhile) {
            keyboard.release(evdevCodes.value(QStringLiteral("RCtrl")));
        }
        QTRY_VERIFY_WITH_TIMEOUT(
            owner.hasLine(QStringLiteral("Global hotkey event tap was found disabled; re-enabled.")),
            TestWait::limitMs());
        QVERIFY(std::any_of(owner.lines.cbegin(), owner.lines.cend(), [](const QString& line) {
            return line.startsWith(
                QStringLiteral("Global hotkey event tap disabled by the X server: connection lost ("));
        }));
        QCOMPARE(owner.blockedReports, 1);
        if (releasedMeanwhile) {
            QCOMPARE(owner.edges, (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}));
        } else {
            QCOMPARE(owner.edges, QStringList{QStringLiteral("DOWN")});
            keyboard.release(evdevCodes.value(QStringLiteral("RCtrl")));
            QTRY_COMPARE_WITH_TIMEOUT(owner.edges,
                                      (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                      TestWait::limitMs());
        }
        keyboard.tap(evdevCodes.value(QStringLiteral("RCtrl")));
        QTRY_COMPARE_WITH_TIMEOUT(owner.edges.size(), 4, TestWait::limitMs());
    }

    void uninstalledAndDestroyedHotkeysHearNothing()
    {
        XTestKeyboard keyboard;
        Owner owner;
        auto hotkey = owner.make(QStringLiteral("rightControl"));
        hotkey->install();
        hotkey->uninstall();
        hotkey->uninstall();
        auto destroyed = owner.make(QStringLiteral("rightControl"));
        destroyed->install();
        destroyed.reset();
        Owner witness;
        auto live = witness.make(QStringLiteral("rightControl"));
        live->install();
        keyboard.tap(evdevCodes.value(QStringLiteral("RCtrl")));
        QTRY_COMPARE_WITH_TIMEOUT(witness.edges, (QStringList{QStringLiteral("DOWN"), QStringLiteral("UP")}),
                                  TestWait::limitMs());
        QVERIFY(owner.edges.isEmpty());
    }
};

QTEST_GUILESS_MAIN(GlobalHotkeyTest)
#include "tst_GlobalHotkey.moc"
