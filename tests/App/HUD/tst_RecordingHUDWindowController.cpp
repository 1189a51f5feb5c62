#include "HUD/HUDParts.h"
#include "HUD/RecordingHUDPanel.h"
#include "HUD/RecordingHUDState.h"
#include "HUD/RecordingHUDView.h"
#include "HUD/RecordingHUDWindowController.h"
#include "Platform/FocusPointLocator.h"
#include "Platform/OverlaySurface.h"
#include "Platform/TextCaretLocator.h"

#include "TestWait.h"

#include <QApplication>
#include <QLayout>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

namespace {

// A caret the test moves by hand; counts how often it was asked.
class MovableCaret : public TextCaretLocator {
public:
    std::optional<QRectF> caret;
    int lookups = 0;

    std::optional<QRectF> caretRect() override
    {
        ++lookups;
        return caret;
    }
};

// Where the user works, as the platform would tell (the offscreen platform has no active windows).
class StandInFocusPoint : public FocusPointLocator {
public:
    std::optional<QPointF> point;

    std::optional<QPointF> focusPoint() override { return point; }
};

// An overlay surface that keeps the last picture it was given.
class PictureOverlay : public OverlaySurface {
public:
    QImage picture;
    int pictures = 0;

    bool isAvailable() override { return true; }
    bool show(const QImage& shown) override
    {
        picture = shown;
        ++pictures;
        return true;
    }
    void hide() override { picture = QImage(); }
};

using Controller = RecordingHUDWindowController;
using OptionalPoint = std::optional<QPointF>;

// Two screens side by side: a 1440 x 900 primary screen and a 1920 x 1080 one to its right.
constexpr char twoScreens[] = R"({"screens": [
    {"name": "primary", "x": 0, "y": 0, "width": 1440, "height": 900},
    {"name": "right", "x": 1440, "y": 0, "width": 1920, "height": 1080}]})";

} // namespace

class RecordingHUDWindowControllerTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstShowCreatesAndPlacesThePanel()
    {
        RecordingHUDState state;
        MovableCaret caret;
        caret.caret = QRectF(100, 200, 2, 18);
        Controller controller(&state, {}, &caret, nullptr);
        QVERIFY(!controller.panel());

        controller.show();
        RecordingHUDPanel* panel = controller.panel();
        QVERIFY(panel);
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->size(), QSize(312, 96));
        QCOMPARE(panel->pos(), QPoint(112, 161));
        const Qt::WindowFlags flags = panel->windowFlags();
        QVERIFY(flags.testFlag(Qt::WindowDoesNotAcceptFocus));
        QVERIFY(flags.testFlag(Qt::WindowStaysOnTopHint));
        QVERIFY(flags.testFlag(Qt::FramelessWindowHint));
        QVERIFY(panel->testAttribute(Qt::WA_ShowWithoutActivating));
        QVERIFY(!panel->isActiveWindow());

        // Visible: neither moved nor asked again, even when the caret moved.
        caret.caret = QRectF(600, 500, 2, 18);
        controller.show();
        QCOMPARE(panel->pos(), QPoint(112, 161));
        QCOMPARE(caret.lookups, 1);
        QCOMPARE(controller.panel(), panel);
    }

    void initTestCase() { QCOMPARE(QGuiApplication::screens().size(), 2); }

    // Without a caret the panel sits centred, 72 below the top of the screen the user works on.
    void withoutCaretThePanelSitsTopCentre_data()
    {
        QTest::addColumn<OptionalPoint>("focusPoint");
        QTest::addColumn<bool>("placementNamesTheScreen");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("the platform cannot tell") << OptionalPoint() << false << QPoint(720 - 156, 72);
        QTest::newRow("active window on the right screen")
            << OptionalPoint(QPointF(2000, 500)) << false << QPoint(1440 + 960 - 156, 72);
        QTest::newRow("on the primary screen")
            << OptionalPoint(QPointF(100, 100)) << false << QPoint(564, 72);
        QTest::newRow("a point on no screen")
            << OptionalPoint(QPointF(-50, 5000)) << false << QPoint(564, 72);
        QTest::newRow("the placement's own screen wins")
            << OptionalPoint(QPointF(100, 100)) << true << QPoint(1440 + 960 - 156, 72);
    }

    void withoutCaretThePanelSitsTopCentre()
    {
        QFETCH(OptionalPoint, focusPoint);
        QFETCH(bool, placementNamesTheScreen);
        QFETCH(QPoint, origin);
        RecordingHUDState state;
        MovableCaret caret;
        StandInFocusPoint workingAt;
        workingAt.point = focusPoint;
        Controller::Placement placement;
        if (placementNamesTheScreen) {
            placement.screen = QGuiApplication::screens().at(1);
        }
        Controller controller(&state, placement, &caret, &workingAt);
        controller.show();
        QCOMPARE(controller.panel()->pos(), origin);
    }

    void menuBarAnchorNeverAsksForTheCaret()
    {
        RecordingHUDState state;
        MovableCaret caret;
        caret.caret = QRectF(100, 200, 2, 18);
        Controller::Placement placement;
        placement.anchor = Controller::Placement::Anchor::menuBar;
        placement.topInset = 40;
        Controller controller(&state, placement, &caret, nullptr);
        controller.show();
        QCOMPARE(caret.lookups, 0);
        QCOMPARE(controller.panel()->y(), QGuiApplication::primaryScreen()->availableGeometry().top() + 40);
    }

    void hideFadesOutAndKeepsThePanel()
    {
        RecordingHUDState state;
        MovableCaret caret;
        Controller controller(&state, {}, &caret, nullptr);
        controller.hide();
        QVERIFY(!controller.panel());

        controller.show();
        RecordingHUDPanel* panel = controller.panel();
        QSignalSpy fadedOut(panel, &RecordingHUDPanel::fadedOut);
        controller.hide();
        QVERIFY(panel->isFadingOut());
        QVERIFY(fadedOut.wait());
        QVERIFY(!panel->isVisible());
        controller.hide();
        QVERIFY(!panel->isFadingOut());

        // The next show reuses the panel and places it anew.
        caret.caret = QRectF(300, 300, 2, 18);
        controller.show();
        QCOMPARE(controller.panel(), panel);
        QCOMPARE(panel->pos(), QPoint(312, 261));
    }

    void showCancelsAPendingFadeOut()
    {
        RecordingHUDState state;
        MovableCaret caret;
        caret.caret = QRectF(100, 200, 2, 18);
        Controller controller(&state, {}, &caret, nullptr);
        controller.show();
        RecordingHUDPanel* panel = controller.panel();
        QSignalSpy fadedOut(panel, &RecordingHUDPanel::fadedOut);
        controller.hide();
        caret.caret = QRectF(600, 500, 2, 18);
        controller.show();
        QVERIFY(!panel->isFadingOut());
        // Long enough for the cancelled fade-out to have ended: the panel stays, where it was.
        QVERIFY(!fadedOut.wait(500));
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->pos(), QPoint(112, 161));
    }

    // Without a compositor the window still has an alpha channel (so that it can turn translucent when one
    // starts), but nothing blends it: a pixel inside the window's shape that is not fully opaque shows
    // darkened.
    void withoutCompositorTheCardIsOpaqueInsideItsShape()
    {
        RecordingHUDState state;
        Controller controller(&state, {}, nullptr, nullptr);
        state.beginRecording(QDateTime::currentDateTimeUtc());
        controller.show();
        RecordingHUDPanel* panel = controller.panel();
        QVERIFY(!panel->isTranslucent());
        const QRegion shape = panel->mask();
        QVERIFY(!shape.isEmpty());
        const QImage picture = panel->grab().toImage();
        QCOMPARE(picture.size(), QSize(312, 96));
        int seeThrough = 0;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                seeThrough += shape.contains(QPoint(x, y)) && qAlpha(picture.pixel(x, y)) != 255;
            }
        }
        QCOMPARE(seeThrough, 0);
    }

    // The HUD drawn into pictures for an overlay, a dictation after a cancelled one: the clock in the picture
    // is the clock's time, as a panel drawn afresh shows it, not the 0:00 of the dictation's start.
    void theClockOnTheOverlayRunsAfterACancelledDictation()
    {
        RecordingHUDState state;
        PictureOverlay overlay;
        Controller controller(&state, {}, nullptr, nullptr, [] { return true; });
        controller.setOverlay(&overlay);
        // Each phase shown for a while, its rows settled in: a clock tick, and some pictures drawn.
        const auto drawnFor = [&overlay](int pictures) {
            const int from = overlay.pictures;
            return QTest::qWaitFor([&] { return overlay.pictures >= from + pictures; }, TestWait::limitMs());
        };
        state.beginRecording(QDateTime::currentDateTimeUtc());
        controller.show();
        QVERIFY(controller.isOnOverlay());
        auto* clock = controller.panel()->view()->findChild<HUDText*>(QStringLiteral("elapsed"));
        QVERIFY(clock);
        QVERIFY(
            QTest::qWaitFor([clock] { return clock->text() == QLatin1String("0:01"); }, TestWait::limitMs()));
        state.setPhase(RecordingHUDState::Phase::cancelled());
        QVERIFY(drawnFor(30));
        controller.hide();

        state.beginRecording(QDateTime::currentDateTimeUtc().addSecs(-61));
        controller.show();
        QVERIFY(
            QTest::qWaitFor([clock] { return clock->text() == QLatin1String("1:02"); }, TestWait::limitMs()));
        const QRect shown(clock->mapTo(controller.panel(), QPoint(0, 0)), clock->size());
        RecordingHUDPanel fresh(
            &state, [] {}, [] { return true; });
        fresh.ensurePolished();
        fresh.layout()->activate();
        const auto clockIn = [&shown](const QImage& picture) {
            const qreal scale = picture.devicePixelRatio();
            return picture.copy(
                QRectF(QPointF(shown.topLeft()) * scale, QSizeF(shown.size()) * scale).toRect());
        };
        QVERIFY(QTest::qWaitFor(
            [&] {
                return !overlay.picture.isNull() &&
                       clockIn(overlay.picture) == clockIn(fresh.grab().toImage());
            },
            TestWait::limitMs()));
    }

    void closeButtonRunsTheCurrentOnCancel()
    {
        RecordingHUDState state;
        MovableCaret caret;
        Controller controller(&state, {}, &caret, nullptr);
        int first = 0;
        int second = 0;
        controller.onCancel = [&first] { ++first; };
        state.beginRecording(QDateTime::currentDateTimeUtc());
        controller.show();
        auto* close = controller.panel()->findChild<HUDCloseButton*>(QStringLiteral("closeButton"));
        QVERIFY(close);
        close->click();
        controller.onCancel = [&second] { ++second; };
        close->click();
        controller.onCancel = nullptr;
        close->click();
        QCOMPARE(first, 1);
        QCOMPARE(second, 1);
    }
};

int main(int argc, char** argv)
{
    QTemporaryFile screens;
    if (!screens.open() || screens.write(twoScreens) < 0 || !screens.flush()) {
        qFatal("cannot write the screens of the offscreen platform");
    }
    qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens.fileName().toLocal8Bit());
    QApplication app(argc, argv);
    RecordingHUDWindowControllerTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_RecordingHUDWindowController.moc"
