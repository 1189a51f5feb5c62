// The windows of sway as its IPC socket tells of them, against a stand-in socket on a thread of its own: the
// tree and the window and workspace events that keep it up to date, and a tree answered too slowly, which
// must not hold up anyone who asks for the focused window.
#include "Platform/Wayland/SwayIpcConnection.h"
#include "Platform/Wayland/SwayIpcMessage.h"
#include "Platform/Wayland/SwayWindows.h"

#include "FakeSwayIpc.h"
#include "TestWait.h"

#include <QSignalSpy>
#include <QTest>

namespace {
// A workspace with an editor (focused), and an X11 terminal floating over it, which names its class only.
const QByteArray tree = QByteArrayLiteral(R"({"id": 1, "type": "root", "nodes": [
    {"id": 3, "type": "workspace", "nodes": [
        {"id": 7, "type": "con", "app_id": "org.example.Editor", "pid": 4000, "focused": true, "nodes": []}],
     "floating_nodes": [
        {"id": 5, "type": "floating_con", "app_id": null, "pid": 4100,
         "window_properties": {"class": "XTerm", "instance": "xterm"}, "nodes": []}]}]})");

const CompositorWindow editor{QStringLiteral("org.example.Editor"), 4000};
const CompositorWindow xterm{QStringLiteral("XTerm"), 4100};
const CompositorWindow viewer{QStringLiteral("org.example.Viewer"), 4200};

QByteArray windowEvent(const QString& change, const QString& container)
{
    return QStringLiteral(R"({"change": "%1", "container": %2})").arg(change, container).toUtf8();
}

const QString viewerContainer =
    QStringLiteral(R"({"id": 9, "app_id": "org.example.Viewer", "pid": 4200, "focused": true})");
const QString xtermContainer = QStringLiteral(
    R"({"id": 5, "app_id": null, "pid": 4100, "focused": true, "window_properties": {"class": "XTerm"}})");
} // namespace

bool operator==(const CompositorWindow& a, const CompositorWindow& b)
{
    return a.appID == b.appID && a.pid == b.pid;
}

char* toString(const CompositorWindow& window)
{
    return QTest::toString(QStringLiteral("%1 (%2)").arg(window.appID).arg(window.pid));
}

class SwayWindowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void theTreeAndTheEventsKeepTheWindows()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        sway.answerTrees(tree);
        SwayWindows windows(sway.socketPath());
        QTRY_VERIFY_WITH_TIMEOUT(windows.focused().has_value(), TestWait::limitMs());
        QCOMPARE(*windows.focused(), editor);
        QCOMPARE(windows.windows(), (QList<CompositorWindow>{xterm, editor}));

        sway.sendEvent(SwayIpcMessage::windowEvent, windowEvent(QStringLiteral("new"), viewerContainer));
        sway.sendEvent(SwayIpcMessage::windowEvent, windowEvent(QStringLiteral("focus"), viewerContainer));
        QTRY_COMPARE_WITH_TIMEOUT(windows.focused(), std::optional(viewer), TestWait::limitMs());
        QCOMPARE(windows.windows(), (QList<CompositorWindow>{xterm, editor, viewer}));

        sway.sendEvent(SwayIpcMessage::windowEvent, windowEvent(QStringLiteral("focus"), xtermContainer));
        QTRY_COMPARE_WITH_TIMEOUT(windows.focused(), std::optional(xterm), TestWait::limitMs());

        // The focused window closes, and nothing else takes the focus.
        sway.sendEvent(SwayIpcMessage::windowEvent, windowEvent(QStringLiteral("close"), xtermContainer));
        QTRY_VERIFY_WITH_TIMEOUT(!windows.focused(), TestWait::limitMs());
        QCOMPARE(windows.windows(), (QList<CompositorWindow>{editor, viewer}));

        // Another workspace with the focus on its window, then an empty one.
        sway.sendEvent(SwayIpcMessage::workspaceEvent,
                       QStringLiteral(R"({"change": "focus", "current": {"id": 11, "nodes": [%1]}})")
                           .arg(viewerContainer)
                           .toUtf8());
        QTRY_COMPARE_WITH_TIMEOUT(windows.focused(), std::optional(viewer), TestWait::limitMs());
        sway.sendEvent(SwayIpcMessage::workspaceEvent,
                       R"({"change": "focus", "current": {"id": 12, "focused": true, "nodes": []}})");
        QTRY_VERIFY_WITH_TIMEOUT(!windows.focused(), TestWait::limitMs());
    }

    // A focus sway has told but the event loop has not delivered, as when a click overtakes it, is taken in
    // at once for a decision on the click; with nothing waiting, nothing happens to the connection.
    void aFocusToldButNotDeliveredIsTakenInOnDemand()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        sway.answerTrees(tree);
        auto connection = std::make_shared<SwayIpcConnection>(sway.socketPath());
        QSignalSpy failed(connection.get(), &SwayIpcConnection::failed);
        SwayWindows windows(connection);
        QTRY_COMPARE_WITH_TIMEOUT(windows.focused(), std::optional(editor), TestWait::limitMs());

        sway.sendEvent(SwayIpcMessage::windowEvent, windowEvent(QStringLiteral("focus"), viewerContainer));
        QCOMPARE(windows.focused(), std::optional(editor));
        windows.catchUp();
        QCOMPARE(windows.focused(), std::optional(viewer));

        windows.catchUp();
        QCOMPARE(failed.count(), 0);
        QVERIFY(connection->isSubscribed());
    }

    // sway trickles its tree, each piece well within the answer's limit but the whole beyond it: the focused
    // window is answered at once all the same (from what is known: nothing yet), the answer's one deadline
    // ends the connection, and it is made again.
    void aTreeTrickledInIsNotWaitedFor()
    {
        FakeSwayIpc sway;
        QVERIFY(sway.isListening());
        const int pauseMs = 250;
        const int pieceSize = int(tree.size() / (2 * SwayIpcConnection::answerLimitMs / pauseMs)) + 1;
        sway.answerTrees(tree, pieceSize, pauseMs);
        auto connection = std::make_shared<SwayIpcConnection>(sway.socketPath());
        QSignalSpy failed(connection.get(), &SwayIpcConnection::failed);
        SwayWindows windows(connection);
        QVERIFY(QTest::qWaitFor([&] { return sway.subscriptions() == 1; }, TestWait::limitMs()));

        QVERIFY(!windows.focused());
        QVERIFY(!sway.treeSent());
        QVERIFY(failed.wait(TestWait::limitMs()));
        QVERIFY2(failed.first().first().toString().contains(QLatin1String("did not answer")),
                 qPrintable(failed.first().first().toString()));
        QVERIFY(QTest::qWaitFor([&] { return sway.subscriptions() == 2; }, TestWait::limitMs()));
    }
};

QTEST_GUILESS_MAIN(SwayWindowsTest)
#include "tst_SwayWindows.moc"
