// lumo-test-resource: keyboard
// The windows on a small screen: the test's 1920 x 1080 X server at scale 2 is 960 x 540 logical pixels, the
// smallest screen Lumo is made for (1280 x 720 at scale 1 has more room in both directions). Each window the
// router opens (the main window with the dashboard or the guide, the settings, the diagnostics) opens no
// larger than the screen's free area, and its minimum size fits there too, so the user can always shrink it.
// The windows take the keyboard focus of the shared X server, as a user's windows would: no test that types
// into a window of its own runs meanwhile.
#include "AppCore.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/WindowRouter.h"

#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Platform/UserDefaults.h"
#include "TestWait.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {
enum class Window { dashboard, guide, settings, diagnostics };
}

class WindowsFitTheScreenTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        const QSize available = QGuiApplication::primaryScreen()->availableGeometry().size();
        QVERIFY2(available.width() <= 960 && available.height() <= 540,
                 qPrintable(QStringLiteral(
                                "needs the 1920 x 1080 X server of scripts/test.sh at scale 2, not %1 x %2")
                                .arg(available.width())
                                .arg(available.height())));
    }

    void opensWithinTheFreeArea_data()
    {
        QTest::addColumn<int>("window");
        QTest::newRow("main window, dashboard") << int(Window::dashboard);
        QTest::newRow("main window, guide") << int(Window::guide);
        QTest::newRow("settings") << int(Window::settings);
        QTest::newRow("diagnostics") << int(Window::diagnostics);
    }

    void opensWithinTheFreeArea()
    {
        QFETCH(int, window);
        const TemporaryHome home;
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(),
                                            Window(window) != Window::guide);
        AppCore core(TestDesktop().make(),
                     AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))});
        {
            LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(core, updates);
            QWidget* shown = nullptr;
            switch (Window(window)) {
            case Window::dashboard:
            case Window::guide:
                router.showMainWindow();
                shown = router.mainWindow();
                break;
            case Window::settings:
                router.showSettings();
                shown = router.settingsWindow();
                break;
            case Window::diagnostics:
                router.showDiagnostics();
                shown = router.diagnosticsWindow();
                break;
            }
            QVERIFY(QTest::qWaitForWindowExposed(shown, TestWait::limitMs()));
            const QRect available = shown->screen()->availableGeometry();
            const QSize size = shown->size();
            QVERIFY2(size.width() <= available.width() && size.height() <= available.height(),
                     qPrintable(QStringLiteral("opened at %1 x %2").arg(size.width()).arg(size.height())));
            // What the window can be shrunk to: its own minimum, or its layout's where that is larger.
            const QSize minimum = shown->minimumSize().expandedTo(shown->minimumSizeHint());
            QVERIFY2(minimum.width() <= available.width() && minimum.height() <= available.height(),
                     qPrintable(QStringLiteral("shrinks to %1 x %2 at least")
                                    .arg(minimum.width())
                                    .arg(minimum.height())));
        }
        core.shutdown();
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run at scale 2, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", "2");
    QApplication app(argc, argv);
    WindowsFitTheScreenTest test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_WindowsFitTheScreen.moc"
