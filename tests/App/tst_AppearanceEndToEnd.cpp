// lumo-test-resource: lumo-instance
// lumo-test-resource: portal
// lumo-test-resource: keyboard
// The real application follows the desktop's colour scheme as the settings portal announces it, from its very
// first start: the first-run guide it opens into, and the dashboard after it, turn dark and light with the
// desktop without a restart. The portal is the stand-in (tests/portal) on the test's session bus; the guide
// is left through the accessibility bus, and what the window shows is read back from the X server. The guide
// and the dashboard take the X keyboard focus as they open, so no test typing into a window of its own runs
// beside this one.
#include "AccessibleTree.h"
#include "LumoProcess.h"
#include "StandInPortal.h"
#include "TemporaryHome.h"
#include "X11Windows.h"

#include <QTest>

using namespace Qt::StringLiterals;

namespace {
constexpr int limitMs = 60000;
const QString colorScheme = u"org.freedesktop.appearance color-scheme %1"_s;
constexpr int preferDark = 1;
constexpr int preferLight = 2;
} // namespace

class AppearanceEndToEndTest : public QObject {
    Q_OBJECT

    // How light Lumo's main window is now; none while it is not on the screen.
    static std::optional<double> mainWindowLightness()
    {
        X11Windows windows;
        const QList<quint32> found = windows.viewableWindows(u"lumo"_s, u"Lumo"_s);
        return found.size() == 1 ? windows.shownLightness(found.constFirst()) : std::nullopt;
    }

    static bool showsDark(bool dark)
    {
        return QTest::qWaitFor(
            [dark] {
                const std::optional<double> lightness = mainWindowLightness();
                return lightness && (dark ? *lightness < 0.35 : *lightness > 0.65);
            },
            limitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The guide is left by pressing its button through the accessibility bus.
        qputenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON", "1");
    }

    void theGuideAndTheDashboardFollowTheDesktop()
    {
        const TemporaryHome home;
        StandInPortal portal({u"--setting"_s, colorScheme.arg(preferLight)});
        QVERIFY(portal.isReady());
        LumoProcess lumo(QStringLiteral(LUMO_EXECUTABLE));
        QVERIFY(lumo.start());
        QVERIFY(QTest::qWaitFor(
            [&lumo] { return AccessibleTree::shows(lumo.pid(), u"push button"_s, u"Begin"_s); }, limitMs));
        QVERIFY(showsDark(false));

        portal.act(u"setting "_s + colorScheme.arg(preferDark));
        QVERIFY2(showsDark(true), "the guide stays light");
        portal.act(u"setting "_s + colorScheme.arg(preferLight));
        QVERIFY2(showsDark(false), "the guide stays dark");

        QVERIFY(QTest::qWaitFor(
            [&lumo] { return AccessibleTree::press(lumo.pid(), u"push button"_s, u"Skip"_s); }, limitMs));
        QVERIFY(QTest::qWaitFor(
            [&lumo] { return !AccessibleTree::shows(lumo.pid(), u"push button"_s, u"Skip"_s); }, limitMs));
        portal.act(u"setting "_s + colorScheme.arg(preferDark));
        QVERIFY2(showsDark(true), "the dashboard stays light");
        portal.act(u"setting "_s + colorScheme.arg(preferLight));
        QVERIFY2(showsDark(false), "the dashboard stays dark");
        QVERIFY(lumo.terminate());
    }
};

QTEST_MAIN(AppearanceEndToEndTest)
#include "tst_AppearanceEndToEnd.moc"
