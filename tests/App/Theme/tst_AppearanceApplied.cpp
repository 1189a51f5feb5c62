// The appearance is applied to the whole application, as main() does at start and at every change of the
// desktop's colour scheme: every open window, the tray popup and a message box with its native push button
// are drawn again in the new appearance. The colours are read from the rendered pixels.
#include "AppCore.h"
#include "Menu/MenuPopup.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Theme/KMTheme.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/WindowRouter.h"

#include "TemporaryHome.h"
#include "TestDesktop.h"

#include "Platform/UserDefaults.h"
#include "TestWait.h"

#include <QApplication>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {

enum class Surface { mainWindow, settingsWindow, diagnosticsWindow, trayPopup, messageBox, nativeButton };

// The mean lightness of what the widget shows, 0 (black) to 1 (white).
qreal renderedLightness(QWidget* widget)
{
    // A new application palette reaches the windows through posted events, as it does in the running
    // application's event loop.
    QCoreApplication::processEvents();
    const QImage image = widget->grab().toImage();
    qreal sum = 0;
    qsizetype count = 0;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2) {
            sum += image.pixelColor(x, y).lightnessF();
            ++count;
        }
    }
    return count ? sum / qreal(count) : -1;
}

} // namespace

class AppearanceAppliedTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void everyOpenSurfaceFollowsTheDesktop_data()
    {
        QTest::addColumn<Surface>("surface");
        QTest::newRow("main window") << Surface::mainWindow;
        QTest::newRow("settings window") << Surface::settingsWindow;
        QTest::newRow("diagnostics window") << Surface::diagnosticsWindow;
        QTest::newRow("tray popup") << Surface::trayPopup;
        QTest::newRow("message box") << Surface::messageBox;
        QTest::newRow("native push button") << Surface::nativeButton;
    }

    void everyOpenSurfaceFollowsTheDesktop()
    {
        QFETCH(Surface, surface);
        const TemporaryHome home;
        UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true);
        // Dark at start; the platform's own palette is light.
        KMTheme::apply(KMAppearance::dark);

        AppCore core(TestDesktop().make(),
                     AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-%1.credentials")
                                        .arg(QUuid::createUuid().toString(QUuid::WithoutBraces))});
        {
            LumoUpdateModel updates(QUrl(), QVersionNumber(1, 0));
            WindowRouter router(core, updates);
            MenuPopup popup(core, router, updates.updater(), nullptr, nullptr);
            QMessageBox box(QMessageBox::Warning, QStringLiteral("Clear history?"),
                            QStringLiteral("Clear history?"), QMessageBox::Cancel);
            QPushButton* button =
                box.addButton(QStringLiteral("Clear History"), QMessageBox::DestructiveRole);

            QWidget* shown = nullptr;
            switch (surface) {
            case Surface::mainWindow:
                router.showMainWindow();
                shown = router.mainWindow();
                break;
            case Surface::settingsWindow:
                router.showSettings();
                shown = router.settingsWindow();
                break;
            case Surface::diagnosticsWindow:
                router.showDiagnostics();
                shown = router.diagnosticsWindow();
                break;
            case Surface::trayPopup:
                popup.toggle(QRect(100, 0, 22, 22), QPoint());
                shown = &popup;
                break;
            case Surface::messageBox:
                box.show();
                shown = &box;
                break;
            case Surface::nativeButton:
                box.show();
                shown = button;
                break;
            }
            QVERIFY(shown);
            QVERIFY(QTest::qWaitForWindowExposed(shown->window(), TestWait::limitMs()));
            const qreal dark = renderedLightness(shown);
            QVERIFY2(dark < 0.5, qPrintable(QString::number(dark)));

            KMTheme::apply(KMAppearance::light);
            const qreal light = renderedLightness(shown);
            QVERIFY2(light > 0.5, qPrintable(QString::number(light)));

            // And back, the same way.
            KMTheme::apply(KMAppearance::dark);
            const qreal darkAgain = renderedLightness(shown);
            QVERIFY2(darkAgain < 0.5, qPrintable(QString::number(darkAgain)));
        }
        core.shutdown();
    }
};

QTEST_MAIN(AppearanceAppliedTest)
#include "tst_AppearanceApplied.moc"
