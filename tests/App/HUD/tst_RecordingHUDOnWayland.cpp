// lumo-test-resource: wayland
// The HUD on a Wayland desktop (the test's sway): drawn into pictures on a layer surface bottom-centre of
// the output, never as a window of its own, with its close button answering a click on the picture; where
// the compositor offers no layer surface, nothing shows (a window would take the keyboard). The output is
// read back with grim (the compositor's screen capture).
#include "HUD/HUDParts.h"
#include "HUD/RecordingHUDPanel.h"
#include "HUD/RecordingHUDState.h"
#include "HUD/RecordingHUDView.h"
#include "HUD/RecordingHUDWindowController.h"
#include "Platform/Wayland/WaylandLayerSurface.h"

#include "TestSway.h"
#include "TestWait.h"

#include <QApplication>
#include <QColor>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

namespace {
constexpr int bottomMargin = 48;

// The middle of where the card shows on the output.
QPoint cardCentre(QSize output)
{
    return {output.width() / 2, output.height() - bottomMargin - RecordingHUDView::cardHeight / 2};
}
} // namespace

class RecordingHUDOnWaylandTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(TestSway::isRunning()); }

    void theHUDIsDrawnOnTheLayerSurface()
    {
        const QImage first = TestSway::screenshot();
        QVERIFY(!first.isNull());
        const QPoint centre = cardCentre(first.size());
        const auto atCentre = [&centre] { return TestSway::screenshot().pixelColor(centre); };
        // Nothing but the desktop under the card, as again once the card has gone: sway may still be drawing
        // the windows of a test that ended a moment ago.
        QTRY_COMPARE_WITH_TIMEOUT(atCentre(), TestSway::desktopColour(), TestWait::limitMs());

        WaylandLayerSurface surface(TestSway::display(), bottomMargin);
        RecordingHUDState state;
        RecordingHUDWindowController controller(&state, {}, nullptr, nullptr, [] { return true; });
        controller.setOverlay(&surface);
        int cancels = 0;
        controller.onCancel = [&] { ++cancels; };

        state.beginRecording(QDateTime::currentDateTimeUtc());
        controller.show();
        QVERIFY(controller.isOnOverlay());
        QTRY_VERIFY_WITH_TIMEOUT(surface.isShown(), TestWait::limitMs());
        QVERIFY(!controller.panel()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(atCentre() != TestSway::desktopColour(), TestWait::limitMs());

        // A click on the picture where the close button is drawn is the close button's click.
        auto* close = controller.panel()->view()->findChild<HUDCloseButton*>(QStringLiteral("closeButton"));
        QVERIFY(close && close->isVisibleTo(controller.panel()));
        Q_EMIT surface.pointerReleased(QPointF(close->mapTo(controller.panel(), close->rect().center())));
        QCOMPARE(cancels, 1);
        // Elsewhere on the card a click does nothing.
        Q_EMIT surface.pointerReleased(QPointF(4, 4));
        QCOMPARE(cancels, 1);

        controller.hide();
        QVERIFY(!controller.isOnOverlay());
        QTRY_COMPARE_WITH_TIMEOUT(atCentre(), TestSway::desktopColour(), TestWait::limitMs());
    }

    // A window mapped on a Wayland desktop takes the keyboard from the application the text is meant for
    // (GNOME's mutter focuses every one): without a layer surface the HUD stays out of sight.
    void withoutALayerSurfaceNoWindowShows()
    {
        QTemporaryDir nowhere;
        WaylandLayerSurface surface(nowhere.filePath(QStringLiteral("wayland-none")));
        RecordingHUDState state;
        RecordingHUDWindowController controller(&state, {}, nullptr, nullptr);
        controller.setOverlay(&surface);
        state.beginRecording(QDateTime::currentDateTimeUtc());
        controller.show();
        QVERIFY(!controller.isOnOverlay());
        QVERIFY(!controller.panel()->isVisible());
        controller.hide();
    }
};

QTEST_MAIN(RecordingHUDOnWaylandTest)
#include "tst_RecordingHUDOnWayland.moc"
