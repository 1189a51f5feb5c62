// lumo-test-resource: keyboard
// lumo-test-resource: clipboard
// Pasting into another application on the test's X server: the text lands through the chord that
// application pastes with, and the clipboard it held before comes back with every format, unless someone
// copied meanwhile; the paste answers whether the application took the text. The test process plays Lumo:
// it owns the clipboard while the target fetches from it.
#include "Platform/ClipboardPaster.h"
#include "Platform/X11/X11SyntheticPaste.h"

#include "AsyncTest.h"
#include "TargetApplication.h"
#include "TestWait.h"
#include "XTerm.h"
#include "XTestKeyboard.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>

#include <xcb/xcb.h>

#include <signal.h>

#include <cstdlib>
#include <vector>

using Formats = QMap<QString, QByteArray>;

namespace {
constexpr int waitMs = 30'000;
// Targets that do fetch may be slow to ask on a busy machine: only the tests of the give-up count on it.
const int patientMs = TestWait::limitMs();
const QString dictated = QStringLiteral("Dictated text, ß and ✓");
const Formats userCopy{{QStringLiteral("text/plain"), "the user's copy"},
                       {QStringLiteral("text/html"), "<b>the user's</b> copy"}};

// The formats a test put on the clipboard, as another application reads them now.
Formats readBack(TargetApplication& reader, const Formats& expected)
{
    Formats found;
    const std::optional<Formats> clipboard = reader.clipboard();
    for (auto format = expected.begin(); format != expected.end(); ++format) {
        if (clipboard && clipboard->contains(format.key())) {
            found.insert(format.key(), clipboard->value(format.key()));
        }
    }
    return found;
}

bool keyIsDown(quint16 evdevCode)
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    xcb_query_keymap_reply_t* keymap =
        xcb_query_keymap_reply(connection, xcb_query_keymap(connection), nullptr);
    const int key = evdevCode + 8;
    const bool down = keymap && (keymap->keys[key / 8] & (1 << (key % 8)));
    std::free(keymap);
    xcb_disconnect(connection);
    return down;
}
// Makes the V key type Cyrillic in the first group and Latin only in the second, as a Russian layout with
// an English one beside it does; puts the key back as it was when destroyed.
class CyrillicFirstKeymap {
public:
    CyrillicFirstKeymap()
        : m_connection(xcb_connect(nullptr, nullptr))
    {
        const xcb_setup_t* setup = xcb_get_setup(m_connection);
        const int count = setup->max_keycode - setup->min_keycode + 1;
        xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
            m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
        if (!mapping || mapping->keysyms_per_keycode < 4) {
            std::free(mapping);
            return;
        }
        m_perKey = mapping->keysyms_per_keycode;
        const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
        for (int index = 0; index < count && !m_key; ++index) {
            if (symbols[index * m_perKey] == 'v') {
                m_key = xcb_keycode_t(setup->min_keycode + index);
                m_original.assign(symbols + index * m_perKey, symbols + (index + 1) * m_perKey);
            }
        }
        std::free(mapping);
        std::vector<xcb_keysym_t> cyrillicFirst(m_perKey, 0);
        cyrillicFirst[0] = 0x6cd; // Cyrillic_em
        cyrillicFirst[1] = 0x6ed; // Cyrillic_EM
        cyrillicFirst[2] = 'v';
        cyrillicFirst[3] = 'V';
        set(cyrillicFirst);
    }
    ~CyrillicFirstKeymap()
    {
        if (m_key) {
            set(m_original);
        }
        xcb_disconnect(m_connection);
    }

    bool isSet() const { return m_key != 0; }

private:
    void set(const std::vector<xcb_keysym_t>& symbols)
    {
        xcb_change_keyboard_mapping(m_connection, 1, m_key, m_perKey, symbols.data());
        std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
    }

    xcb_connection_t* m_connection;
    xcb_keycode_t m_key = 0;
    uint8_t m_perKey = 0;
    std::vector<xcb_keysym_t> m_original;
};
} // namespace

class ClipboardPasterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void textLandsAndClipboardComesBack_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("fetchDelayMs");
        QTest::addColumn<Formats>("before");

        QTest::newRow("text and HTML") << "LumoTestTarget" << false << 0 << userCopy;
        QTest::newRow("empty clipboard") << "LumoTestTarget" << false << 0 << Formats();
        QTest::newRow("terminal") << "gnome-terminal" << true << 0 << userCopy;
        QTest::newRow("kitty") << "kitty" << true << 0 << userCopy;
        // Fetches well after the shortest restore delay: it must still get the dictated text.
        QTest::newRow("slow target") << "LumoTestTarget" << false
                                     << 2 * ClipboardPaster::minimumRestoreDelayMs << userCopy;
    }

    void textLandsAndClipboardComesBack()
    {
        QFETCH(QString, windowClass);
        QFETCH(bool, terminal);
        QFETCH(int, fetchDelayMs);
        QFETCH(Formats, before);
        TargetApplication target({windowClass, terminal, fetchDelayMs});
        QVERIFY(target.start());
        QVERIFY(target.copy(before));

        X11SyntheticPaste keys;
        QSignalSpy taken(&keys, &SyntheticPaste::targetTookClipboard);
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);

        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitMs);
        // The restore waited for the target, not for the cap.
        QCOMPARE(taken.size(), 1);
        QCOMPARE(readBack(target, userCopy), before);
    }

    // Control characters never reach the target; a line feed reaches a terminal as a space, where it would
    // otherwise be the Enter key of the program running there.
    void controlCharactersAreLeftOut_data()
    {
        QTest::addColumn<QString>("windowClass");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("landed");
        QTest::newRow("text field") << "LumoTestTarget" << false << QStringLiteral("one\x1b[201~\atwo\x9b")
                                    << QStringLiteral("one[201~two");
        QTest::newRow("terminal") << "kitty" << true << QStringLiteral("one\r\n\x1b[201~two \n three")
                                  << QStringLiteral("one [201~two three");
    }

    void controlCharactersAreLeftOut()
    {
        QFETCH(QString, windowClass);
        QFETCH(bool, terminal);
        QFETCH(QString, text);
        QFETCH(QString, landed);
        TargetApplication target({windowClass, terminal, 0});
        QVERIFY(target.start());
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(text)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), landed, waitMs);
    }

    // A stock xterm pastes only the primary selection, with Shift+Insert: the text goes there too, and what
    // the primary selection and the clipboard held comes back.
    void stockXtermPastesThePrimarySelection()
    {
        const Formats selected{{QStringLiteral("text/plain"), "the user's selection"}};
        TargetApplication owner;
        QVERIFY(owner.start());
        QVERIFY(owner.copy(userCopy));
        QVERIFY(owner.copy(selected, QClipboard::Selection));
        XTerm xterm(false);
        QVERIFY(xterm.start());

        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(xterm.received(), dictated.toUtf8(), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitMs);
        QCOMPARE(readBack(owner, userCopy), userCopy);
        QCOMPARE(
            owner.clipboard(QClipboard::Selection).value_or(Formats()).value(QStringLiteral("text/plain")),
            selected.value(QStringLiteral("text/plain")));
    }

    // A paste right after another application's copy, before this process has handled any event of the
    // display since: its claim on the clipboard still counts, so the target pastes the dictated text rather
    // than its own copy, and gets its copy back afterwards.
    void pasteRightAfterAnotherCopy()
    {
        TargetApplication target;
        QVERIFY(target.start());
        // An earlier copy this process has seen: it knows a server time, just not the latest.
        QVERIFY(target.copy({{QStringLiteral("text/plain"), "an earlier copy"}}));
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QVERIFY(target.copyUnnoticed(userCopy));

        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(readBack(target, userCopy), userCopy, waitMs);
    }

    // An application that never fetches the text (here a text field that types ^V on Ctrl+V) did not take
    // it: the paste says so when it gives up. The text stays on the clipboard a while longer, then the
    // user's clipboard comes back.
    void targetThatNeverFetches()
    {
        // Reads the clipboard meanwhile: a read by the target itself would be its fetch.
        TargetApplication reader({QStringLiteral("LumoClipboardReader")});
        QVERIFY(reader.start());
        TargetApplication target({QStringLiteral("LumoTestTarget"), true, 0});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys);
        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::notTaken);
        QCOMPARE(target.text(), QStringLiteral("^V"));
        QVERIFY(!paster.awaitsTarget());
        QCOMPARE(reader.clipboard().value_or(Formats()).value(QStringLiteral("text/plain")),
                 dictated.toUtf8());
        QCOMPARE(settled.size(), 0);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, ClipboardPaster::lingerMs + waitMs);
        QCOMPARE(readBack(reader, userCopy), userCopy);
    }

    // A target that gets round to the paste only after it was given up (stopped, or swamped) pastes the
    // dictated text, never the user's previous clipboard, which comes back after that fetch.
    void aTargetThatFetchesAfterBeingGivenUpGetsTheText()
    {
        TargetApplication target({QStringLiteral("LumoTestTarget"), false, ClipboardPaster::giveUpMs + 1500});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys);
        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::notTaken);

        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitMs);
        QCOMPARE(readBack(target, userCopy), userCopy);
    }

    // Saved ahead (when a dictation starts recording), the clipboard need not be asked again at the paste:
    // the paste works while its owner cannot answer, and the saved contents come back.
    void clipboardSavedAhead()
    {
        TargetApplication owner({QStringLiteral("LumoClipboardOwner")});
        QVERIFY(owner.start());
        QVERIFY(owner.copy(userCopy));
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        paster.saveClipboard();
        TargetApplication target;
        QVERIFY(target.start());

        ::kill(pid_t(owner.processId()), SIGSTOP);
        auto resume = qScopeGuard([&owner] { ::kill(pid_t(owner.processId()), SIGCONT); });
        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitMs);
        QCOMPARE(readBack(target, userCopy), userCopy);
    }

    // A copy made after the clipboard was saved ahead is seen: that copy is what comes back.
    void copyAfterTheSaveComesBack()
    {
        TargetApplication target;
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        paster.saveClipboard();
        const Formats newer{{QStringLiteral("text/plain"), "copied while recording"}};
        QVERIFY(target.copy(newer));

        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitMs);
        QCOMPARE(readBack(target, newer), newer);
    }

    // Another program reading the clipboard at once (a clipboard manager does) is not the target taking it.
    void otherReaderIsNotTheTarget()
    {
        TargetApplication manager({QStringLiteral("LumoClipboardManager")});
        QVERIFY(manager.start());
        TargetApplication target(
            {QStringLiteral("LumoTestTarget"), false, 2 * ClipboardPaster::minimumRestoreDelayMs});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QVERIFY(manager.clipboard());
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, waitMs);
    }

    void userHoldsAModifier_data()
    {
        QTest::addColumn<quint16>("evdevCode");
        QTest::newRow("Super_R") << quint16(126);
        QTest::newRow("Alt_R") << quint16(100);
        QTest::newRow("Shift_L") << quint16(42);
        QTest::newRow("Control_R") << quint16(97);
    }

    // A modifier still held would turn Ctrl+V into another shortcut: it is let go, and not pressed again.
    void userHoldsAModifier()
    {
        QFETCH(quint16, evdevCode);
        TargetApplication target;
        QVERIFY(target.start());
        XTestKeyboard user;
        QVERIFY(user.isConnected());
        user.press(evdevCode);
        QVERIFY(keyIsDown(evdevCode));

        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, waitMs);
        QVERIFY(!keyIsDown(evdevCode));
    }

    // The dictation key is never let go by a chord: its release would end the recording the user is
    // making. Any other held modifier still is.
    void theDictationKeyIsKeptDown()
    {
        constexpr quint16 superRight = 126;
        constexpr quint16 altLeft = 56;
        TargetApplication target;
        QVERIFY(target.start());
        XTestKeyboard user;
        QVERIFY(user.isConnected());
        user.press(superRight);
        user.press(altLeft);

        X11SyntheticPaste keys;
        keys.keepKeysHeld({superRight});
        QVERIFY(keys.postPasteChord(keys.focusedTarget()));
        QVERIFY(keyIsDown(superRight));
        QVERIFY(!keyIsDown(altLeft));
        user.releaseAll();
    }

    // The chord still pastes when the layout in force types no Latin letters.
    void nonLatinLayout()
    {
        TargetApplication target;
        QVERIFY(target.start());
        CyrillicFirstKeymap keymap;
        QVERIFY(keymap.isSet());
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, waitMs);
    }

    // The target copies something of its own before it gets round to pasting: that copy stays.
    void copyMadeMeanwhileIsKept()
    {
        TargetApplication target(
            {QStringLiteral("LumoTestTarget"), false, 2 * ClipboardPaster::minimumRestoreDelayMs});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCoro::Task<PasteOutcome> paste = paster.pasteAtCursor(dictated);
        QTRY_VERIFY_WITH_TIMEOUT(paster.awaitsTarget(), waitMs);

        const Formats newer{{QStringLiteral("text/plain"), "copied meanwhile"}};
        QVERIFY(target.copy(newer));
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitMs);
        QCOMPARE(readBack(target, newer), newer);
        // Its own copy came before the fetch: what it pasted was not the dictated text.
        QCOMPARE(awaitOutcome(std::move(paste)).value, PasteOutcome::notTaken);
    }

    // A second paste before the first restore: what comes back is the user's clipboard, not the first text.
    void overlappingPastesKeepTheEarliestClipboard()
    {
        TargetApplication target;
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCoro::Task<PasteOutcome> first = paster.pasteAtCursor(QStringLiteral("first "));
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(QStringLiteral("second"))).value, PasteOutcome::taken);
        QVERIFY(awaitOutcome(std::move(first)).succeeded());

        QTRY_VERIFY_WITH_TIMEOUT(target.text().endsWith(QLatin1String("second")), waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitMs);
        QCOMPARE(readBack(target, userCopy), userCopy);
    }

    // One of this program's own windows pastes inside the process; the restore still waits for it.
    void ownWindow()
    {
        QLineEdit field;
        field.show();
        field.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&field, waitMs));
        X11SyntheticPaste keys;
        QSignalSpy taken(&keys, &SyntheticPaste::targetTookClipboard);
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::taken);
        QTRY_COMPARE_WITH_TIMEOUT(field.text(), dictated, waitMs);
        QTRY_COMPARE_WITH_TIMEOUT(taken.size(), 1, waitMs);
    }

    // Without an X display no chord goes out, and the dictated text does not stay on the clipboard.
    void noDisplay()
    {
        const QByteArray display = qgetenv("DISPLAY");
        qputenv("DISPLAY", ":99999");
        auto restoreDisplay = qScopeGuard([&display] { qputenv("DISPLAY", display); });
        X11SyntheticPaste keys;
        ClipboardPaster paster(QGuiApplication::clipboard(), &keys, patientMs);
        QSignalSpy settled(&paster, &ClipboardPaster::restoreSettled);
        QCOMPARE(awaitOutcome(paster.pasteAtCursor(dictated)).value, PasteOutcome::noChord);
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, waitMs);
        QVERIFY(QGuiApplication::clipboard()->text() != dictated);
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    ClipboardPasterTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_ClipboardPaster.moc"
