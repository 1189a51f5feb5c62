// The HUD panel on the real X server with the accessibility bridge on: what the card says is what the panel
// tells a screen reader, as it changes.
#include "HUD/HUDParts.h"
#include "HUD/RecordingHUDPanel.h"
#include "HUD/RecordingHUDState.h"
#include "HUD/RecordingHUDWindowController.h"
#include "TestWait.h"

#include <QAccessible>
#include <QApplication>
#include <QScopeGuard>
#include <QTest>

#include <algorithm>
#include <functional>

namespace {

// What the windows told the accessibility bus: each event's kind, the object it is about, and the name and
// description that object had as the event was sent.
struct Announcement {
    QAccessible::Event type;
    QObject* object;
    QString name;
    QString description;
};
QList<Announcement>& announcements()
{
    static QList<Announcement> heard;
    return heard;
}
void hear(QAccessibleEvent* event)
{
    QAccessibleInterface* accessible = event->accessibleInterface();
    announcements().append({event->type(), event->object(),
                            accessible ? accessible->text(QAccessible::Name) : QString(),
                            accessible ? accessible->text(QAccessible::Description) : QString()});
}

} // namespace

class RecordingHUDAnnouncementsTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // To a screen reader the panel is a notification named by the card's title and described by the line
    // under it. Each change of what the card says, the outcomes included, shows the notification anew, once,
    // which a screen reader reads out wherever the keyboard is; the ticking clock says nothing; the panel
    // never takes the keyboard.
    void aScreenReaderHearsWhatTheCardSays()
    {
        // Qt tells of changes only while a screen reader may listen; the bus then hears them from here.
        QTRY_VERIFY_WITH_TIMEOUT(QAccessible::isActive(), TestWait::limitMs());
        QAccessible::installUpdateHandler(&hear);
        const auto restore = qScopeGuard([] { QAccessible::installUpdateHandler(nullptr); });
        RecordingHUDState state;
        RecordingHUDWindowController controller(&state, {}, nullptr, nullptr);
        state.beginRecording(QDateTime::currentDateTimeUtc());
        announcements().clear();
        controller.show();
        RecordingHUDPanel* panel = controller.panel();
        QVERIFY(QTest::qWaitForWindowExposed(panel, TestWait::limitMs()));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(panel);
        QCOMPARE(accessible->role(), QAccessible::Notification);
        QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Lumo is listening …"));
        QCOMPARE(accessible->text(QAccessible::Description), state.recordingHint());
        const auto shown = [panel](const QString& name, const QString& description) {
            return std::ranges::count_if(announcements(), [&](const Announcement& heard) {
                return heard.type == QAccessible::ObjectShow && heard.object == panel && heard.name == name &&
                       heard.description == description;
            });
        };
        QCOMPARE(shown(QStringLiteral("Lumo is listening …"), state.recordingHint()), 1);

        // The clock runs on under the title, and nothing of it reaches a screen reader: no announcement, no
        // change of a name that a reader would read out every second.
        announcements().clear();
        const auto* clock = panel->findChild<HUDText*>(QStringLiteral("elapsed"));
        QVERIFY(clock);
        QVERIFY(
            QTest::qWaitFor([clock] { return clock->text() == QLatin1String("0:02"); }, TestWait::limitMs()));
        QCOMPARE(std::ranges::count_if(announcements(),
                                       [panel](const Announcement& heard) {
                                           return heard.object == panel ||
                                                  panel->isAncestorOf(qobject_cast<QWidget*>(heard.object));
                                       }),
                 0);

        struct Outcome {
            std::function<void()> write;
            QString title;
            QString line;
        };
        const QList<Outcome> outcomes{
            {[&state] { state.setPhase(RecordingHUDState::Phase::forging()); },
             QStringLiteral("Lumo is forging the text …"), QStringLiteral("Esc · cancel")},
            {[&state] {
                 state.setTranscriptPreview(QStringLiteral("Hello there, Lumo."));
                 state.setPhase(RecordingHUDState::Phase::inserted(3));
             },
             QStringLiteral("3 words inserted"), QStringLiteral("Hello there, Lumo.")},
            {[&state] { state.setPhase(RecordingHUDState::Phase::notPasted()); },
             QStringLiteral("Not pasted — it is in the history"), QStringLiteral("Hello there, Lumo.")},
            {[&state] {
                 state.setTranscriptPreview(QString());
                 state.setPhase(
                     RecordingHUDState::Phase::error(QStringLiteral("The provider refused the key.")));
             },
             QStringLiteral("Lumo hit a snag"), QStringLiteral("The provider refused the key.")},
            {[&state] { state.beginRecording(QDateTime::currentDateTimeUtc()); },
             QStringLiteral("Lumo is listening …"), state.recordingHint()},
        };
        for (const Outcome& outcome : outcomes) {
            announcements().clear();
            outcome.write();
            QTRY_COMPARE(shown(outcome.title, outcome.line), 1);
            QCOMPARE(accessible->text(QAccessible::Name), outcome.title);
            // Only what the card says once the writes are done: no half-written state was read out before it.
            QCOMPARE(std::ranges::count_if(announcements(),
                                           [panel](const Announcement& heard) {
                                               return heard.type == QAccessible::ObjectShow &&
                                                      heard.object == panel;
                                           }),
                     1);
            QVERIFY(!panel->isActiveWindow());
            QVERIFY(!accessible->state().focused);
        }
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform, with the accessibility bridge on: Qt tells
    // of changes only while a screen reader may listen.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    QApplication app(argc, argv);
    RecordingHUDAnnouncementsTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_RecordingHUDAnnouncements.moc"
