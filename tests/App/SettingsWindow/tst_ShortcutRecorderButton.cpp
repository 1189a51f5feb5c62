// The shortcut recorder on the offscreen platform, fed key events as X delivers them: each carries the
// key's X key code (evdev code + 8) as its native scan code.
#include "SettingsWindow/Sections/ShortcutRecorderButton.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

namespace {
// X key codes of the keys the tests press.
constexpr quint32 leftAlt = 64;
constexpr quint32 rightAlt = 108;
constexpr quint32 leftSuper = 133;
constexpr quint32 rightSuper = 134;
constexpr quint32 rightControl = 105;
constexpr quint32 leftShift = 50;
constexpr quint32 letterA = 38;

struct Stroke {
    bool press;
    quint32 code;
    bool autoRepeat = false;
};
using Strokes = QList<Stroke>;

Stroke down(quint32 code)
{
    return {true, code};
}
Stroke up(quint32 code)
{
    return {false, code};
}
Stroke repeated(bool press, quint32 code)
{
    return {press, code, true};
}

// What a key event from X looks like to the application; only the scan code matters to the recorder.
QKeyEvent keyEvent(const Stroke& stroke)
{
    return QKeyEvent(stroke.press ? QEvent::KeyPress : QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier,
                     stroke.code, 0, 0, QString(), stroke.autoRepeat);
}

// A window with the recorder and a text field that has the keyboard focus, as in the settings window.
struct Fixture {
    QWidget window;
    ShortcutRecorderButton* recorder = new ShortcutRecorderButton;
    QLineEdit* focus = new QLineEdit;
    QSignalSpy recorded{recorder, &ShortcutRecorderButton::recorded};

    Fixture()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(recorder);
        layout->addWidget(focus);
        recorder->setShortcut(LumoShortcutChoice::rightCommand);
        window.show();
        focus->setFocus();
    }

    QPushButton* button() const
    {
        return recorder->findChild<QPushButton*>(QStringLiteral("recordShortcutButton"));
    }
    void clickButton() const { QTest::mouseClick(button(), Qt::LeftButton); }
    // Sends the event to the focused widget, through the application's event filters.
    void send(const Stroke& stroke)
    {
        QKeyEvent event = keyEvent(stroke);
        QApplication::sendEvent(focus, &event);
    }
    void play(const Strokes& strokes)
    {
        for (const Stroke& stroke : strokes) {
            send(stroke);
        }
    }
};

// Records what reaches a widget, to tell a consumed key from one that passed on.
class KeyProbe : public QObject {
public:
    QList<quint32> seen;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
            seen.append(static_cast<QKeyEvent*>(event)->nativeScanCode());
        }
        return false;
    }
};
} // namespace

Q_DECLARE_METATYPE(Strokes)
Q_DECLARE_METATYPE(std::optional<LumoShortcutChoice>)

class ShortcutRecorderButtonTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void freshControl()
    {
        Fixture fixture;
        QVERIFY(!fixture.recorder->isRecording());
        QCOMPARE(fixture.recorder->statusText(),
                 QStringLiteral("Press record, then press and release a shortcut."));
        QCOMPARE(fixture.button()->text(), QStringLiteral("Record shortcut"));
        QCOMPARE(fixture.recorder->findChild<QLabel*>(QStringLiteral("recordedShortcut"))->text(),
                 QStringLiteral("Right Super"));
    }

    void gestures_data()
    {
        QTest::addColumn<Strokes>("strokes");
        QTest::addColumn<std::optional<LumoShortcutChoice>>("expected");
        QTest::addColumn<QString>("status");
        using C = LumoShortcutChoice;
        QTest::newRow("right Super alone") << Strokes{down(rightSuper), up(rightSuper)}
                                           << std::optional(C::rightCommand) << "Recorded Right Super.";
        QTest::newRow("left Alt then left Super")
            << Strokes{down(leftAlt), down(leftSuper), up(leftAlt), up(leftSuper)}
            << std::optional(C::leftCommandLeftOption) << "Recorded Left Super + Left Alt.";
        QTest::newRow("right Super with right Alt (AltGr), released in the other order")
            << Strokes{down(rightSuper), down(rightAlt), up(rightSuper), up(rightAlt)}
            << std::optional(C::rightCommandRightOption) << "Recorded Right Super + Right Alt.";
        QTest::newRow("both Supers are no shortcut")
            << Strokes{down(leftSuper), down(rightSuper), up(rightSuper), up(leftSuper)} << std::optional<C>()
            << "Unsupported shortcut: Left Super + Right Super.";
        QTest::newRow("three keys are no shortcut")
            << Strokes{down(leftSuper), down(leftAlt), down(rightAlt),
                       up(rightAlt),    up(leftAlt),   up(leftSuper)}
            << std::optional<C>() << "Unsupported shortcut: Left Super + Left Alt + Right Alt.";
        QTest::newRow("right Control, Shift and auto-repeat are ignored")
            << Strokes{down(rightControl),
                       down(leftShift),
                       down(rightSuper),
                       repeated(false, rightSuper),
                       repeated(true, rightSuper),
                       down(leftAlt),
                       up(rightControl),
                       up(leftShift),
                       up(leftAlt),
                       up(rightSuper)}
            << std::optional(C::rightCommandLeftOption) << "Recorded Right Super + Left Alt.";
        QTest::newRow("the release of a key held before recording began")
            << Strokes{up(leftAlt), down(rightSuper), up(rightSuper)} << std::optional(C::rightCommand)
            << "Recorded Right Super.";
        QTest::newRow("a second key joins only while the first is held")
            << Strokes{down(leftSuper), up(leftSuper), down(leftAlt), up(leftAlt)}
            << std::optional(C::leftCommand) << "Recorded Left Super.";
    }
    void gestures()
    {
        QFETCH(Strokes, strokes);
        QFETCH(std::optional<LumoShortcutChoice>, expected);
        QFETCH(QString, status);
        Fixture fixture;
        fixture.clickButton();
        QVERIFY(fixture.recorder->isRecording());
        fixture.play(strokes);
        QVERIFY(!fixture.recorder->isRecording());
        QCOMPARE(fixture.recorder->statusText(), status);
        QCOMPARE(fixture.recorded.size(), expected ? 1 : 0);
        if (expected) {
            QCOMPARE(fixture.recorded.at(0).at(0).value<LumoShortcutChoice>(), *expected);
        }
    }

    void statusFollowsTheHeldKeys()
    {
        Fixture fixture;
        fixture.clickButton();
        QCOMPARE(fixture.recorder->statusText(),
                 QStringLiteral("Press a modifier key, or Super + Alt together."));
        QCOMPARE(fixture.button()->text(), QStringLiteral("Cancel"));
        fixture.send(down(leftAlt));
        QCOMPARE(fixture.recorder->statusText(),
                 QStringLiteral("Recording Left Alt. Release all keys to save."));
        fixture.send(down(leftSuper));
        QCOMPARE(fixture.recorder->statusText(),
                 QStringLiteral("Recording Left Super + Left Alt. Release all keys to save."));
        fixture.send(up(leftAlt));
        // A key let go stays named until the gesture ends.
        QCOMPARE(fixture.recorder->statusText(),
                 QStringLiteral("Recording Left Super + Left Alt. Release all keys to save."));
        fixture.send(down(rightControl));
        QCOMPARE(fixture.recorder->statusText(),
                 QStringLiteral("Recording Left Super + Left Alt. Release all keys to save."));
    }

    // Modifier keys are taken while recording and only then; other keys always reach the focused widget.
    void modifiersAreConsumedOnlyWhileRecording()
    {
        Fixture fixture;
        KeyProbe probe;
        fixture.focus->installEventFilter(&probe);
        fixture.send(down(leftShift));
        fixture.clickButton();
        fixture.send(down(leftShift));
        fixture.send(down(rightSuper));
        fixture.send(down(letterA));
        fixture.send(up(letterA));
        QCOMPARE(probe.seen, (QList<quint32>{leftShift, letterA, letterA}));
    }

    void cancelAndHideRemoveTheFilter_data()
    {
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QString>("status");
        QTest::newRow("cancel") << false << "Recording cancelled.";
        // The status keeps its last text: the prompt shown while recording.
        QTest::newRow("hide") << true << "Press a modifier key, or Super + Alt together.";
    }
    void cancelAndHideRemoveTheFilter()
    {
        QFETCH(bool, hide);
        QFETCH(QString, status);
        Fixture fixture;
        KeyProbe probe;
        fixture.focus->installEventFilter(&probe);
        fixture.clickButton();
        fixture.send(down(rightSuper));
        if (hide) {
            fixture.window.hide();
        } else {
            fixture.clickButton();
        }
        QVERIFY(!fixture.recorder->isRecording());
        QCOMPARE(fixture.recorder->statusText(), status);
        fixture.send(up(rightSuper));
        fixture.send(down(leftSuper));
        fixture.send(up(leftSuper));
        QCOMPARE(fixture.recorded.size(), 0);
        QCOMPARE(probe.seen, (QList<quint32>{rightSuper, leftSuper, leftSuper}));
    }

    void destroyingWhileRecordingRemovesTheFilter()
    {
        QLineEdit focus;
        KeyProbe probe;
        focus.installEventFilter(&probe);
        {
            Fixture fixture;
            fixture.clickButton();
        }
        QKeyEvent event = keyEvent(down(rightSuper));
        QApplication::sendEvent(&focus, &event);
        QCOMPARE(probe.seen, QList<quint32>{rightSuper});
    }

    // Another window took the keyboard while a key was held, so its release never came: the gesture is
    // dropped and the next one records.
    void aMissedReleaseDoesNotLeaveTheRecorderWaiting()
    {
        Fixture fixture;
        fixture.clickButton();
        fixture.send(down(rightSuper));
        QEvent deactivate(QEvent::WindowDeactivate);
        QApplication::sendEvent(&fixture.window, &deactivate);
        QVERIFY(fixture.recorder->isRecording());
        QCOMPARE(fixture.recorder->statusText(),
                 QStringLiteral("Press a modifier key, or Super + Alt together."));
        fixture.play({down(leftSuper), up(leftSuper)});
        QCOMPARE(fixture.recorder->statusText(), QStringLiteral("Recorded Left Super."));
        QCOMPARE(fixture.recorded.size(), 1);
    }

    void titleOrdersKeysByRank()
    {
        using Key = GlobalHotkey::Key;
        QCOMPARE(ShortcutRecorderButton::title({}), QString());
        QCOMPARE(
            ShortcutRecorderButton::title({Key::function, Key::rightControl, Key::rightOption,
                                           Key::leftOption, Key::rightCommand, Key::leftCommand}),
            QStringLiteral("Left Super + Right Super + Left Alt + Right Alt + Right Control + Function key"));
    }
};

QTEST_MAIN(ShortcutRecorderButtonTest)
#include "tst_ShortcutRecorderButton.moc"
