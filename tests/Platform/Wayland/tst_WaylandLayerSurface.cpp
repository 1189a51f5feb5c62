// lumo-test-resource: wayland
// The layer surface on the test's sway: shown bottom-centre of the output above the windows, without taking
// the keyboard focus from the window the user works in. What the output shows is read back with grim
// (the compositor's screen capture).
#include "Platform/Wayland/WaylandLayerSurface.h"

#include "TargetApplication.h"
#include "TestSway.h"
#include "TestWait.h"

#include <QGuiApplication>
#include <QImage>
#include <QTest>

namespace {
constexpr int margin = 40;
const QColor shown(255, 0, 0);

bool showsAt(const QImage& image, QPoint point)
{
    return !image.isNull() && image.pixelColor(point) == shown;
}
} // namespace

class WaylandLayerSurfaceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { QVERIFY(TestSway::isRunning()); }

    void showsBottomCentreWithoutTakingTheFocus()
    {
        TargetApplication target({QStringLiteral("LumoTestTarget"), false, 0, TestSway::display()});
        QVERIFY(target.start());

        WaylandLayerSurface surface(TestSway::display(), margin);
        QVERIFY(surface.isAvailable());
        QImage picture(200, 60, QImage::Format_ARGB32_Premultiplied);
        picture.fill(shown);
        QVERIFY(surface.show(picture));
        QTRY_VERIFY_WITH_TIMEOUT(surface.isShown(), TestWait::limitMs());

        const QSize output = TestSway::screenshot().size();
        QVERIFY(!output.isEmpty());
        const int middleY = output.height() - margin - 30;
        QTRY_VERIFY_WITH_TIMEOUT(showsAt(TestSway::screenshot(), {output.width() / 2, middleY}),
                                 TestWait::limitMs());
        const QImage now = TestSway::screenshot();
        QVERIFY(showsAt(now, {output.width() / 2 - 99, middleY}));
        QVERIFY(showsAt(now, {output.width() / 2 + 99, middleY}));
        QVERIFY(!showsAt(now, {output.width() / 2 - 102, middleY}));
        QVERIFY(!showsAt(now, {output.width() / 2, output.height() - margin + 2}));
        QCOMPARE(TestSway::focusedAppID(), QStringLiteral("LumoTestTarget"));

        // A wider picture: the surface grows about the same centre.
        QImage wider(400, 60, QImage::Format_ARGB32_Premultiplied);
        wider.fill(shown);
        QVERIFY(surface.show(wider));
        QTRY_VERIFY_WITH_TIMEOUT(showsAt(TestSway::screenshot(), {output.width() / 2 - 190, middleY}),
                                 TestWait::limitMs());

        surface.hide();
        QTRY_VERIFY_WITH_TIMEOUT(!showsAt(TestSway::screenshot(), {output.width() / 2, middleY}),
                                 TestWait::limitMs());
        QCOMPARE(TestSway::focusedAppID(), QStringLiteral("LumoTestTarget"));
    }
};

int main(int argc, char** argv)
{
    QGuiApplication application(argc, argv);
    WaylandLayerSurfaceTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WaylandLayerSurface.moc"
