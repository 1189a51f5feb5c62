#include "HUD/HUDPlacement.h"
#include "Platform/AtspiTextCaretLocator.h"
#include "Platform/NativePixels.h"

#include <QTest>

#include <limits>

using Screens = QList<HUDScreenArea>;
Q_DECLARE_METATYPE(HUDScreenArea)
Q_DECLARE_METATYPE(std::optional<QRectF>)

namespace {

const QSizeF panel(312, 96);
// A 1440 x 900 screen whose top 32 points belong to a panel bar.
const HUDScreenArea laptop{QRectF(0, 0, 1440, 900), QRectF(0, 32, 1440, 868)};
// A second screen to the right of it, with nothing reserved.
const HUDScreenArea external{QRectF(1440, 0, 1920, 1080), QRectF(1440, 0, 1920, 1080)};

} // namespace

class HUDPlacementTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void besideCaret_data()
    {
        QTest::addColumn<QRectF>("caret");
        QTest::addColumn<Screens>("screens");
        QTest::addColumn<QPointF>("origin");

        // The character after the caret at (100, 200, 8, 16): the caret bar is (100, 200, 2, 18).
        QTest::newRow("caret with room on the right")
            << QRectF(100, 200, 2, 18) << Screens{laptop} << QPointF(112, 161);
        QTest::newRow("caret near the right edge goes left")
            << QRectF(1300, 400, 2, 18) << Screens{laptop} << QPointF(1300 - 312 - 10, 409 - 48);
        QTest::newRow("caret near the bottom stays 10 above it")
            << QRectF(100, 880, 2, 18) << Screens{laptop} << QPointF(112, 900 - 96 - 10);
        QTest::newRow("caret at the top stays below the reserved bar")
            << QRectF(100, 0, 2, 18) << Screens{laptop} << QPointF(112, 32 + 10);
        QTest::newRow("caret at the left edge")
            << QRectF(0, 400, 2, 18) << Screens{laptop} << QPointF(12, 361);
        QTest::newRow("second screen's own edges")
            << QRectF(3300, 500, 2, 18) << Screens{laptop, external} << QPointF(3300 - 322, 461);
        QTest::newRow("caret on the second screen near its left edge")
            << QRectF(1441, 500, 2, 18) << Screens{laptop, external} << QPointF(1453, 461);
        QTest::newRow("caret off every screen uses the main screen")
            << QRectF(5000, 5000, 2, 18) << Screens{laptop} << QPointF(1440 - 312 - 10, 900 - 96 - 10);
        QTest::newRow("a screen too small keeps right and top margins")
            << QRectF(10, 10, 2, 18) << Screens{HUDScreenArea{QRectF(0, 0, 200, 80), QRectF(0, 0, 200, 80)}}
            << QPointF(200 - 312 - 10, 10);
        QTest::newRow("no screens at all") << QRectF(100, 200, 2, 18) << Screens{} << QPointF(-312 - 10, 10);
    }

    void besideCaret()
    {
        QFETCH(QRectF, caret);
        QFETCH(Screens, screens);
        QFETCH(QPointF, origin);
        const std::optional<HUDScreenArea> main =
            screens.isEmpty() ? std::nullopt : std::optional<HUDScreenArea>(screens.constFirst());
        QCOMPARE(HUDPlacement::besideCaret(caret, panel, screens, main), origin);
    }

    void screenContainingPrefersVisibleFrames()
    {
        // Only the reserved bar of the laptop meets this rectangle; the external screen is not touched.
        const QRectF inBar(10, 5, 2, 18);
        QCOMPARE(HUDPlacement::screenContaining(inBar, {laptop, external})->frame, laptop.frame);
        const HUDScreenArea mirrored{QRectF(0, 0, 1440, 900), QRectF(0, 0, 1440, 900)};
        const HUDScreenArea reserved{QRectF(0, 0, 1440, 900), QRectF(0, 100, 1440, 800)};
        QCOMPARE(HUDPlacement::screenContaining(inBar, {reserved, mirrored})->visibleFrame,
                 mirrored.visibleFrame);
        QVERIFY(!HUDPlacement::screenContaining(QRectF(-50, -50, 2, 18), {laptop}));
    }

    void topPosition_data()
    {
        QTest::addColumn<std::optional<QRectF>>("visibleFrame");
        QTest::addColumn<QPointF>("origin");
        QTest::newRow("centred, 72 below the top")
            << std::optional<QRectF>(laptop.visibleFrame) << QPointF(564, 104);
        QTest::newRow("second screen")
            << std::optional<QRectF>(external.visibleFrame) << QPointF(1440 + 804, 72);
        QTest::newRow("no screen") << std::optional<QRectF>() << QPointF(-156, 72);
    }

    void topPosition()
    {
        QFETCH(std::optional<QRectF>, visibleFrame);
        QFETCH(QPointF, origin);
        QCOMPARE(HUDPlacement::topPosition(visibleFrame, panel, 72), origin);
    }

    void screenOfTheTopPosition_data()
    {
        QTest::addColumn<std::optional<QPointF>>("focusPoint");
        QTest::addColumn<QRectF>("frame");
        QTest::newRow("nothing known: the main screen") << std::optional<QPointF>() << laptop.frame;
        QTest::newRow("working on the second screen")
            << std::optional<QPointF>(QPointF(2000, 300)) << external.frame;
        QTest::newRow("working on the main screen")
            << std::optional<QPointF>(QPointF(10, 10)) << laptop.frame;
        QTest::newRow("a point on no screen") << std::optional<QPointF>(QPointF(-10, 10)) << laptop.frame;
    }

    void screenOfTheTopPosition()
    {
        QFETCH(std::optional<QPointF>, focusPoint);
        QFETCH(QRectF, frame);
        QCOMPARE(HUDPlacement::screenAt(focusPoint, {laptop, external}, laptop)->frame, frame);
    }

    // Device pixels to Qt's: each screen keeps its top-left corner and divides by its own ratio. Here the
    // laptop is unscaled and the external screen (1920 x 1080 in Qt's pixels) scaled by 2.
    void devicePixelsToQtPixels_data()
    {
        QTest::addColumn<QRectF>("native");
        QTest::addColumn<QRectF>("logical");
        QTest::newRow("unscaled screen") << QRectF(100, 200, 8, 16) << QRectF(100, 200, 8, 16);
        QTest::newRow("scaled screen") << QRectF(1440 + 200, 400, 8, 16) << QRectF(1440 + 100, 200, 4, 8);
        QTest::newRow("far corner of the scaled screen")
            << QRectF(1440 + 3800, 2100, 2, 18) << QRectF(1440 + 1900, 1050, 1, 9);
        QTest::newRow("on no screen stays") << QRectF(-400, -400, 8, 16) << QRectF(-400, -400, 8, 16);
    }

    void devicePixelsToQtPixels()
    {
        QFETCH(QRectF, native);
        QFETCH(QRectF, logical);
        const QList<NativePixels::Screen> screens{{QRect(0, 0, 1440, 900), 1},
                                                  {QRect(1440, 0, 1920, 1080), 2}};
        QCOMPARE(NativePixels::toLogical(native, screens), logical);
    }

    void caretCandidates_data()
    {
        QTest::addColumn<QRectF>("reported");
        QTest::addColumn<std::optional<QRectF>>("candidate");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("character") << QRectF(100, 200, 8, 16)
                                   << std::optional<QRectF>(QRectF(100, 200, 8, 18));
        QTest::newRow("zero-width caret")
            << QRectF(100, 200, 0, 20) << std::optional<QRectF>(QRectF(100, 200, 2, 20));
        QTest::newRow("zero size means unknown") << QRectF(0, 0, 0, 0) << std::optional<QRectF>();
        QTest::newRow("negative size") << QRectF(100, 200, -1, -1) << std::optional<QRectF>();
        QTest::newRow("infinite") << QRectF(inf, 200, 8, 16) << std::optional<QRectF>();
        QTest::newRow("not a number") << QRectF(100, nan, 8, 16) << std::optional<QRectF>();
        QTest::newRow("off every screen") << QRectF(-400, -400, 8, 16) << std::optional<QRectF>();
    }

    void caretCandidates()
    {
        QFETCH(QRectF, reported);
        QFETCH(std::optional<QRectF>, candidate);
        QCOMPARE(AtspiTextCaretLocator::candidateRect(reported, {laptop.frame}), candidate);
    }

    void caretBarStandsAtTheRightEdge()
    {
        const QRectF character(100, 200, 8, 18);
        QCOMPARE(AtspiTextCaretLocator::caretBar(character, false), QRectF(100, 200, 2, 18));
        QCOMPARE(AtspiTextCaretLocator::caretBar(character, true), QRectF(108, 200, 2, 18));
    }
};

QTEST_GUILESS_MAIN(HUDPlacementTest)
#include "tst_HUDPlacement.moc"
