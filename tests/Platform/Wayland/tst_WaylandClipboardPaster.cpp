// lumo-test-resource: wayland
// Pasting into another application on the test's sway: the clipboard is set and read without a window of
// ours (data control), the chord is typed on our own virtual keyboard, and the clipboard the user had comes
// back with every format, unless someone copied meanwhile; an owner of the user's clipboard that does not
// answer holds nothing up. The test process plays Lumo: it serves the clipboard while the target fetches
// from it.
#include "Platform/ClipboardPaster.h"
#include "Platform/Wayland/SwayWindows.h"
#include "Platform/Wayland/WaylandClipboardPaster.h"
#include "Platform/Wayland/WaylandClipboardSnapshot.h"
#include "Platform/Wayland/WaylandConnection.h"
#include "Platform/Wayland/WaylandDataControl.h"
#include "Platform/Wayland/WaylandDesktopApplications.h"
#include "Platform/Wayland/WaylandPaster.h"
#include "Platform/Wayland/WaylandSyntheticPaste.h"
#include "Platform/Wayland/WaylandVirtualKeyboard.h"

#include "AsyncTest.h"
#include "TargetApplication.h"
#include "TestSway.h"
#include "TestWait.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include <poll.h>
#include <unistd.h>

using Formats = QMap<QString, QByteArray>;

namespace {
const QString dictated = QStringLiteral("Dictated text, ß and ✓");
const Formats userCopy{{QStringLiteral("text/plain"), "the user's copy"},
                       {QStringLiteral("text/html"), "<b>the user's</b> copy"}};

// The formats a test put on the clipboard, as another program reads them now.
Formats readBack(const Formats& expected)
{
    Formats found;
    const QStringList offered = TestSway::pasteTypes();
    for (auto format = expected.begin(); format != expected.end(); ++format) {
        if (offered.contains(format.key())) {
            found.insert(format.key(), TestSway::paste(format.key()).value_or("(unreadable)"));
        }
    }
    return found;
}

// What the clipboard holds, as the paste saves it, once every format has arrived; a format named
// "(unfinished)" when some never did.
WaylandDataControl::Formats readInFull(WaylandDataControl& clipboard)
{
    clipboard.catchUp();
    const WaylandClipboardSnapshot snapshot(clipboard);
    if (!QTest::qWaitFor([&] { return snapshot.isComplete(); }, TestWait::limitMs())) {
        return {{QStringLiteral("(unfinished)"), {}}};
    }
    return snapshot.formats();
}

// sway tells of its windows through the event loop, as it does at Lumo's start, long before the first paste.
bool toldOfFocus(DesktopApplications& applications)
{
    return QTest::qWaitFor([&] { return applications.frontmost().has_value(); }, TestWait::limitMs());
}

std::shared_ptr<DesktopApplications> waylandApplications()
{
    auto applications =
        std::make_shared<WaylandDesktopApplications>(std::make_unique<SwayWindows>(TestSway::ipcSocket()));
    toldOfFocus(*applications);
    return applications;
}

bool clearClipboard()
{
    return TestSway::run(QStringLiteral("wl-copy"), {QStringLiteral("--clear")}).has_value();
}

// Copies as another program while this process's event loop stands still: nothing of ours can run
// in between.
bool copyWithoutEventLoop(const QByteArray& data)
{
    QProcess copy;
    TestSway::startCopy(copy, data, QStringLiteral("text/plain"));
    return copy.waitForFinished(TestWait::limitMs()) && copy.exitCode() == 0;
}

// What Lumo puts together on a sway desktop, on the test's compositor.
struct WaylandDesktop {
    WaylandConnection connection{TestSway::display()};
    WaylandDataControl clipboard{connection};
    WaylandVirtualKeyboard keyboard{TestSway::display()};
    WaylandDesktopApplications applications{std::make_unique<SwayWindows>(TestSway::ipcSocket())};
    WaylandSyntheticPaste keys;
    WaylandClipboardPaster paster{clipboard, keys};

    explicit WaylandDesktop(QList<ChordKeyboard*> keyboards)
        : keys(std::move(keyboards), applications, clipboard)
    {
        toldOfFocus(applications);
    }
    WaylandDesktop()
        : WaylandDesktop({&keyboard})
    {
    }
};
} // namespace

class WaylandClipboardPasterTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(TestSway::isRunning()); }

    void dataControlSetsAndReadsEveryFormat()
    {
        WaylandConnection connection(TestSway::display());
        WaylandDataControl clipboard(connection);
        QVERIFY(clipboard.isAvailable());
        // sway 1.7 offers the wlroots protocol only.
        QCOMPARE(clipboard.protocolName(), QStringLiteral("zwlr_data_control_manager_v1"));

        const WaylandDataControl::Formats formats{{QStringLiteral("text/plain"), "plain"},
                                                  {QStringLiteral("text/html"), "<i>html</i>"},
                                                  {QStringLiteral("application/x-lumo-test"), "bytes\0here"}};
        QVERIFY(clipboard.set(formats));
        QCOMPARE(TestSway::pasteTypes(),
                 (QStringList{QStringLiteral("text/plain"), QStringLiteral("text/html"),
                              QStringLiteral("application/x-lumo-test")}));
        QCOMPARE(TestSway::paste(QStringLiteral("text/html")), QByteArray("<i>html</i>"));
        // Our own clipboard is read back from memory, without asking ourselves through the compositor.
        QCOMPARE(readInFull(clipboard), formats);

        QSignalSpy lost(&clipboard, &WaylandDataControl::ownershipLost);
        QVERIFY(TestSway::copy("someone else's", QStringLiteral("text/plain")));
        QTRY_COMPARE_WITH_TIMEOUT(lost.size(), 1, TestWait::limitMs());
        QVERIFY(!clipboard.ownsClipboard());
        // wl-copy offers its text under several names; the one it was given comes first.
        const std::pair<QString, QByteArray> theirs{QStringLiteral("text/plain"), "someone else's"};
        QCOMPARE(readInFull(clipboard).value(0), theirs);

        QVERIFY(clearClipboard());
        QCOMPARE(readInFull(clipboard), WaylandDataControl::Formats());
    }

    // A program of this very process reads what this process serves, synchronously on the main thread, as
    // a Qt field of Lumo's own does when it pastes: the data comes all the same, since it is served on the
    // connection's own thread, and its end counts as the reader having the data.
    void ourOwnMainThreadReadsWhatWeServe()
    {
        WaylandConnection serving(TestSway::display());
        WaylandDataControl clipboard(serving);
        QVERIFY(clipboard.set({{QStringLiteral("text/plain"), "served"}}));
        QSignalSpy delivered(&clipboard, &WaylandDataControl::dataDelivered);
        WaylandConnection reading(TestSway::display());
        WaylandDataControl reader(reading);
        QVERIFY(reader.catchUp());
        QVERIFY(reader.offeredTypes().contains(QStringLiteral("text/plain")));

        // Read to its end without letting the event loop turn, as the field does.
        const int fd = reader.receive(QStringLiteral("text/plain"));
        QVERIFY(fd >= 0);
        QByteArray read;
        pollfd pipe{fd, POLLIN, 0};
        for (char buffer[64]; ::poll(&pipe, 1, TestWait::limitMs()) > 0;) {
            const ssize_t count = ::read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                break;
            }
            read.append(buffer, count);
        }
        ::close(fd);
        QCOMPARE(read, QByteArray("served"));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, TestWait::limitMs());
        QCOMPARE(delivered.at(0).at(0).toString(), QStringLiteral("text/plain"));
    }

    // A reader that gave up before the data came (its end of the pipe closed, as a toolkit's read does at
    // its time limit) has not got the text: that read is no delivery, while the next one that reads to the
    // end is.
    void aReadGivenUpBeforeTheDataCameIsNoDelivery()
    {
        WaylandConnection serving(TestSway::display());
        WaylandDataControl clipboard(serving);
        // More than a pipe holds: its write cannot end before the reader has gone, however late the reader
        // closes its end after asking.
        const QByteArray page = "<p>" + QByteArray(1 << 20, 'x') + "</p>";
        QVERIFY(
            clipboard.set({{QStringLiteral("text/html"), page}, {QStringLiteral("text/plain"), "served"}}));
        QSignalSpy delivered(&clipboard, &WaylandDataControl::dataDelivered);
        WaylandConnection reading(TestSway::display());
        WaylandDataControl reader(reading);
        QVERIFY(reader.catchUp());

        const int givenUp = reader.receive(QStringLiteral("text/html"));
        QVERIFY(givenUp >= 0);
        ::close(givenUp);
        // The given-up write ends as its reader goes, before the later read is even asked for: once the later
        // one has been delivered, a delivery of the given-up one would have been told of before it.
        QCOMPARE(TestSway::paste(QStringLiteral("text/plain")), std::optional(QByteArray("served")));
        QTRY_COMPARE_WITH_TIMEOUT(delivered.size(), 1, TestWait::limitMs());
        QCOMPARE(delivered.at(0).at(0).toString(), QStringLiteral("text/plain"));
    }

    void textLandsAndClipboardComesBack_data()
    {
        QTest::addColumn<QString>("appID");
        QTest::addColumn<bool>("terminal");
        QTest::addColumn<int>("fetchDelayMs");
        QTest::addColumn<Formats>("before");

        QTest::newRow("text and HTML") << "LumoTestTarget" << false << 0 << userCopy;
        QTest::newRow("empty clipboard") << "LumoTestTarget" << false << 0 << Formats();
        // Terminals are known by their app_id and get Ctrl+Shift+V.
        QTest::newRow("foot") << "foot" << true << 0 << userCopy;
        // Fetches well after the shortest restore delay: it must still get the dictated text.
        QTest::newRow("slow target") << "LumoTestTarget" << false
                                     << 2 * ClipboardPaster::minimumRestoreDelayMs << userCopy;
    }

    void textLandsAndClipboardComesBack()
    {
        QFETCH(QString, appID);
        QFETCH(bool, terminal);
        QFETCH(int, fetchDelayMs);
        QFETCH(Formats, before);
        TargetApplication target({appID, terminal, fetchDelayMs, TestSway::display()});
        QVERIFY(target.start());
        QCOMPARE(TestSway::focusedAppID(), appID);
        if (before.isEmpty()) {
            QVERIFY(clearClipboard());
        } else {
            QVERIFY(target.copy(before));
            QTRY_COMPARE_WITH_TIMEOUT(readBack(before), before, TestWait::limitMs());
        }

        WaylandDesktop desktop;
        QSignalSpy taken(&desktop.keys, &SyntheticPaste::targetTookClipboard);
        QSignalSpy settled(&desktop.paster, &WaylandClipboardPaster::restoreSettled);
        QCOMPARE(desktop.paster.pasteAtCursor(dictated), WaylandClipboardPaster::Outcome::pasted);

        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, TestWait::limitMs());
        // The restore waited for the target, not for the cap.
        QCOMPARE(taken.size(), 1);
        QCOMPARE(readBack(userCopy), before);
        // The target kept the keyboard focus throughout.
        QCOMPARE(TestSway::focusedAppID(), appID);
    }

    void someoneElsesNewerCopyStays()
    {
        // Takes the text only after it was given up: the other copy comes first.
        TargetApplication target(
            {QStringLiteral("LumoTestTarget"), false, 2 * ClipboardPaster::giveUpMs, TestSway::display()});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));

        WaylandDesktop desktop;
        QSignalSpy settled(&desktop.paster, &WaylandClipboardPaster::restoreSettled);
        QCOMPARE(desktop.paster.pasteAtCursor(dictated), WaylandClipboardPaster::Outcome::pasted);
        QVERIFY(copyWithoutEventLoop("a newer copy"));
        QVERIFY(settled.wait(TestWait::limitMs()));
        QCOMPARE(TestSway::paste(QStringLiteral("text/plain")), QByteArray("a newer copy"));
    }

    // The clipboard is saved when the recording starts. Its owner (a wl-copy that stays in the foreground)
    // stops answering before that: the paste does not wait for it. An owner that answers after the paste
    // still gets its copy back; one that never answers leaves nothing to put back, and the restore ends at
    // its cap.
    void anOwnerThatDoesNotAnswerHoldsUpNothing_data()
    {
        QTest::addColumn<bool>("answersLater");
        QTest::newRow("answers after the paste") << true;
        QTest::newRow("never answers") << false;
    }

    void anOwnerThatDoesNotAnswerHoldsUpNothing()
    {
        QFETCH(bool, answersLater);
        TargetApplication target({QStringLiteral("LumoTestTarget"), false, 0, TestSway::display()});
        QVERIFY(target.start());
        TestSway::ForegroundCopy owner;
        QVERIFY(owner.start("the user's copy", QStringLiteral("text/plain")));

        WaylandDesktop desktop;
        QSignalSpy settled(&desktop.paster, &WaylandClipboardPaster::restoreSettled);
        QVERIFY(owner.freeze());
        desktop.paster.saveClipboard();
        QCOMPARE(desktop.paster.pasteAtCursor(dictated), WaylandClipboardPaster::Outcome::pasted);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, TestWait::limitMs());
        if (answersLater) {
            QVERIFY(owner.thaw());
        }
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, TestWait::limitMs());
        if (answersLater) {
            QCOMPARE(TestSway::paste(QStringLiteral("text/plain")), QByteArray("the user's copy"));
        } else {
            QCOMPARE(TestSway::pasteTypes(), QStringList());
        }
    }

    // A copy made while the user speaks is what the user has by the paste: that comes back, not the
    // clipboard of the recording's start.
    void aCopyDuringTheRecordingComesBack()
    {
        TargetApplication target({QStringLiteral("LumoTestTarget"), false, 0, TestSway::display()});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        QTRY_COMPARE_WITH_TIMEOUT(readBack(userCopy), userCopy, TestWait::limitMs());

        WaylandDesktop desktop;
        QSignalSpy settled(&desktop.paster, &WaylandClipboardPaster::restoreSettled);
        desktop.paster.saveClipboard();
        QVERIFY(TestSway::copy("copied while speaking", QStringLiteral("text/plain")));
        QCOMPARE(desktop.paster.pasteAtCursor(dictated), WaylandClipboardPaster::Outcome::pasted);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, TestWait::limitMs());
        QCOMPARE(TestSway::paste(QStringLiteral("text/plain")), QByteArray("copied while speaking"));
        QVERIFY(!TestSway::pasteTypes().contains(QStringLiteral("text/html")));
    }

    void aSecondPasteKeepsTheUsersClipboard()
    {
        TargetApplication target({QStringLiteral("LumoTestTarget"), false, 0, TestSway::display()});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));
        QTRY_COMPARE_WITH_TIMEOUT(readBack(userCopy), userCopy, TestWait::limitMs());

        WaylandDesktop desktop;
        QCOMPARE(desktop.paster.pasteAtCursor(QStringLiteral("first ")),
                 WaylandClipboardPaster::Outcome::pasted);
        // Once the target has the first text, the second comes while the first restore is (normally) still
        // waiting for its shortest delay: it must not save our own first text as the user's.
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("first "), TestWait::limitMs());
        QCOMPARE(desktop.paster.pasteAtCursor(QStringLiteral("second")),
                 WaylandClipboardPaster::Outcome::pasted);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("first second"), TestWait::limitMs());
        // On a busy machine the first restore may be over before the second paste: what counts is that the
        // user's copy comes back last, whenever the restores end.
        QTRY_COMPARE_WITH_TIMEOUT(readBack(userCopy), userCopy, TestWait::limitMs());
    }

    // What the dictation records of a paste: a target that fetches after the shortest restore delay took the
    // text all the same (its fetch sets the restore off at once); only one that does not ask before it is
    // given up did not. Even that one, fetching late, gets the dictated text, never the user's clipboard.
    void theOutcomeIsWhetherTheTargetFetched_data()
    {
        QTest::addColumn<int>("fetchDelayMs");
        QTest::addColumn<bool>("taken");
        QTest::newRow("at once") << 0 << true;
        QTest::newRow("after the shortest restore delay")
            << 2 * ClipboardPaster::minimumRestoreDelayMs << true;
        QTest::newRow("after it was given up") << ClipboardPaster::giveUpMs + 1500 << false;
    }

    void theOutcomeIsWhetherTheTargetFetched()
    {
        QFETCH(int, fetchDelayMs);
        QFETCH(bool, taken);
        TargetApplication target(
            {QStringLiteral("LumoTestTarget"), false, fetchDelayMs, TestSway::display()});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));

        WaylandPaster paster(waylandApplications(), TestSway::display());
        QSignalSpy settled(&paster, &TextPaster::restoreSettled);
        paster.saveClipboard();
        const Outcome<PasteOutcome> pasted = awaitOutcome(paster.pasteAtCursor(dictated));
        QVERIFY(pasted.succeeded());
        QCOMPARE(*pasted.value == PasteOutcome::taken, taken);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), dictated, TestWait::limitMs());
        QTRY_COMPARE_WITH_TIMEOUT(settled.size(), 1, TestWait::limitMs());
        QCOMPARE(readBack(userCopy), userCopy);
    }

    // A paste that comes before the target fetched an earlier one replaces it: the earlier text is no
    // longer there to fetch, and the fetches that follow take the newer text.
    void aNewerPasteEndsTheWaitOfAnEarlierOne()
    {
        TargetApplication target({QStringLiteral("LumoTestTarget"), false, 0, TestSway::display()});
        QVERIFY(target.start());

        WaylandPaster paster(waylandApplications(), TestSway::display());
        QCoro::Task<PasteOutcome> earlier = paster.pasteAtCursor(QStringLiteral("first "));
        QCoro::Task<PasteOutcome> newer = paster.pasteAtCursor(QStringLiteral("second"));
        QVERIFY(awaitOutcome(std::move(earlier)).value == PasteOutcome::notTaken);
        QVERIFY(awaitOutcome(std::move(newer)).value == PasteOutcome::taken);
        QTRY_VERIFY_WITH_TIMEOUT(target.text().endsWith(QStringLiteral("second")), TestWait::limitMs());
        QVERIFY(!target.text().contains(QStringLiteral("first")));
    }

    void withoutAKeyboardTheTextStaysForTheUser()
    {
        TargetApplication target({QStringLiteral("LumoTestTarget"), false, 0, TestSway::display()});
        QVERIFY(target.start());
        QVERIFY(target.copy(userCopy));

        WaylandDesktop desktop(QList<ChordKeyboard*>{});
        QVERIFY(!desktop.keys.canPaste());
        QCOMPARE(desktop.paster.pasteAtCursor(dictated), WaylandClipboardPaster::Outcome::copiedOnly);
        QVERIFY(!desktop.paster.awaitsTarget());
        QCOMPARE(TestSway::paste(QStringLiteral("text/plain")), dictated.toUtf8());
        QCOMPARE(target.text(), QString());
    }

    void theFocusedWindowsApplication()
    {
        const QString folder = qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/applications");
        QVERIFY(QDir().mkpath(folder));
        QFile entry(folder + QStringLiteral("/LumoTestTargetA.desktop"));
        QVERIFY(entry.open(QIODevice::WriteOnly));
        entry.write("[Desktop Entry]\nType=Application\nName=Target A\nExec=true\n");
        entry.close();

        TargetApplication first({QStringLiteral("LumoTestTargetA"), false, 0, TestSway::display()});
        QVERIFY(first.start());
        TargetApplication second({QStringLiteral("LumoTestTargetB"), false, 0, TestSway::display()});
        QVERIFY(second.start());

        WaylandDesktopApplications applications(std::make_unique<SwayWindows>(TestSway::ipcSocket()));
        const DesktopApplication a{QStringLiteral("LumoTestTargetA"), QStringLiteral("Target A"), false};
        const DesktopApplication b{QStringLiteral("LumoTestTargetB"), QStringLiteral("LumoTestTargetB"),
                                   false};
        QTRY_COMPARE_WITH_TIMEOUT(applications.frontmost(), b, TestWait::limitMs());
        QVERIFY(TestSway::focus(a.bundleID));
        QTRY_COMPARE_WITH_TIMEOUT(applications.frontmost(), a, TestWait::limitMs());
        QCOMPARE(applications.running(), (QList<DesktopApplication>{a, b}));
        QVERIFY(entry.remove());
    }

    void withoutACompositorInterfaceNothingIsKnown()
    {
        WaylandDesktopApplications applications(nullptr);
        QVERIFY(!applications.frontmost());
        QCOMPARE(applications.running(), QList<DesktopApplication>());
        WaylandDesktopApplications gone(
            std::make_unique<SwayWindows>(QStringLiteral("/nonexistent/sway.sock")));
        QVERIFY(!gone.frontmost());
    }
};

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    WaylandClipboardPasterTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WaylandClipboardPaster.moc"
