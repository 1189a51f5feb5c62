// The tray popup as a window, over a core with a desktop of fakes: where it goes, how it follows its content,
// and when it closes.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Menu/LumoTrayIcon.h"
#include "Menu/MenuBarContent.h"
#include "Menu/MenuPopup.h"
#include "Menu/MenuPopupPlacement.h"
#include "Menu/TrayIconHandover.h"
#include "Theme/BorderlessButton.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/WindowRouter.h"

#include "AppCoreInternals.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "TestWait.h"

#include <QLayout>
#include <QSystemTrayIcon>
#include <QTest>
#include <QUuid>

#include <memory>

class MenuPopupTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<WindowRouter> m_router;
    std::unique_ptr<LumoUpdateModel> m_updates;
    std::unique_ptr<MenuPopup> m_popup;

    static QRect icon() { return QRect(900, 0, 24, 24); }

private Q_SLOTS:
    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_core = std::make_unique<AppCore>(
            TestDesktop().make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-menu-popup.credentials")});
        m_updates = std::make_unique<LumoUpdateModel>(QUrl(), QVersionNumber(1, 0));
        m_router = std::make_unique<WindowRouter>(*m_core, *m_updates);
        m_popup = std::make_unique<MenuPopup>(*m_core, *m_router, m_updates->updater(), nullptr, nullptr);
    }

    void cleanup()
    {
        m_popup.reset();
        m_router.reset();
        m_updates.reset();
        m_core.reset();
        m_home.reset();
    }

    // A click on the tray icon while the rest of the application is still being built (the icon is up before
    // it) is kept, and opens the popup once the icon is attached to the application.
    // The same for a click while the start has the icon in the tray and the application is not loaded yet.
    void clickBeforeAttachOpensThePopup_data()
    {
        QTest::addColumn<bool>("duringTheStart");
        QTest::newRow("application building") << false;
        QTest::newRow("start, before the application") << true;
    }

    void clickBeforeAttachOpensThePopup()
    {
        QFETCH(bool, duringTheStart);
        std::unique_ptr<QSystemTrayIcon> shown;
        if (duringTheStart) {
            shown = std::make_unique<QSystemTrayIcon>();
            TrayIconHandover::rememberClicks(*shown);
            Q_EMIT shown->activated(QSystemTrayIcon::Trigger);
        }
        LumoTrayIcon tray(shown.release());
        if (!duringTheStart) {
            Q_EMIT tray.icon().activated(QSystemTrayIcon::Trigger);
        }
        QCoreApplication::processEvents();
        QVERIFY(!m_popup->isVisible());
        tray.attach(*m_core, *m_router, [this]() -> MenuPopup& { return *m_popup; });
        QTRY_VERIFY(m_popup->isVisible());
    }

    // The icon theme's first look-up is long: the icon keeps the bundled drawing through the event loop's
    // turns after attach(), where a click that came with the start opens the popup, and takes the theme's
    // (a mask the tray recolours) once the application says its start is over.
    void iconFollowsTheThemeOnlyOnceAskedTo()
    {
        LumoTrayIcon tray;
        tray.attach(*m_core, *m_router, [this]() -> MenuPopup& { return *m_popup; });
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        QVERIFY(!tray.icon().icon().isMask());
        tray.followTheme();
        QVERIFY(tray.icon().icon().isMask());
    }

    // A history row's Reinsert reaches the core: the item's cleaned text is pasted and becomes the last
    // transcript, and the status says where it came from.
    void reinsertPastesTheItemThroughTheCore()
    {
        DictationHistoryItem item;
        item.id = QUuid::createUuid();
        item.rawTranscript = QStringLiteral("raw words");
        item.cleanedTranscript = QStringLiteral("Cleaned words.");
        Q_EMIT m_popup->content()->reinsertRequested(item);
        QCOMPARE(m_core->state().lastTranscript(), QStringLiteral("Cleaned words."));
        QCOMPARE(m_core->state().statusMessage(), QStringLiteral("Reinserted from history"));
    }

    void placement_data()
    {
        QTest::addColumn<QSize>("popup");
        QTest::addColumn<QRect>("icon");
        QTest::addColumn<QPoint>("click");
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QPoint>("topLeft");

        const QRect belowTopPanel(0, 24, 1920, 1056);
        const QRect aboveBottomPanel(0, 0, 1920, 1056);
        QTest::newRow("centred under the icon")
            << QSize(350, 500) << QRect(900, 0, 24, 24) << QPoint() << belowTopPanel << QPoint(736, 28);
        QTest::newRow("kept on the screen at the right edge")
            << QSize(350, 500) << QRect(1890, 0, 24, 24) << QPoint() << belowTopPanel << QPoint(1570, 28);
        QTest::newRow("above an icon at the bottom") << QSize(350, 500) << QRect(900, 1056, 24, 24)
                                                     << QPoint() << aboveBottomPanel << QPoint(736, 552);
        QTest::newRow("under the click without an icon")
            << QSize(350, 500) << QRect() << QPoint(10, 300) << aboveBottomPanel << QPoint(0, 305);
        QTest::newRow("above a click near the bottom")
            << QSize(350, 500) << QRect() << QPoint(1900, 1000) << aboveBottomPanel << QPoint(1570, 496);
        QTest::newRow("taller than the room on either side")
            << QSize(350, 1000) << QRect(900, 500, 24, 24) << QPoint() << aboveBottomPanel << QPoint(736, 0);
    }

    void placement()
    {
        QFETCH(QSize, popup);
        QFETCH(QRect, icon);
        QFETCH(QPoint, click);
        QFETCH(QRect, available);
        QTEST(MenuPopupPlacement::topLeft(popup, icon, click, available), "topLeft");
    }

    void aSecondClickCloses()
    {
        m_popup->toggle(icon(), QPoint());
        QVERIFY(m_popup->isVisible());
        QCOMPARE(m_popup->width(), MenuBarContent::contentWidth() + 2);
        m_popup->toggle(icon(), QPoint());
        QVERIFY(!m_popup->isVisible());
    }

    void itGrowsWithItsContent()
    {
        m_popup->toggle(icon(), QPoint());
        const int before = m_popup->height();
        AppCoreInternals::state(*m_core).setLastError(
            QStringLiteral("Something went wrong, and it says so at length: ") +
            QStringLiteral("more words ").repeated(30));
        QVERIFY(QTest::qWaitFor([&] { return m_popup->height() > before; }));
        QCOMPARE(m_popup->height(), m_popup->layout()->totalHeightForWidth(m_popup->width()));
        QCOMPARE(m_popup->y(), icon().bottom() + 1 + MenuPopupPlacement::gap);
    }

    // Made ahead of the first click, the popup opens fitted to what it shows by then, at the icon.
    void aPreparedPopupOpensFittedToItsContent()
    {
        m_popup->prepare();
        QVERIFY(!m_popup->isVisible());
        const int prepared = m_popup->height();
        AppCoreInternals::state(*m_core).setLastError(
            QStringLiteral("Something went wrong, and it says so at length: ") +
            QStringLiteral("more words ").repeated(30));
        m_popup->toggle(icon(), QPoint());
        QVERIFY(m_popup->isVisible());
        QVERIFY(m_popup->height() > prepared);
        QCOMPARE(m_popup->height(), m_popup->layout()->totalHeightForWidth(m_popup->width()));
        QCOMPARE(m_popup->y(), icon().bottom() + 1 + MenuPopupPlacement::gap);
    }

    void anActionThatOpensAWindowCloses()
    {
        m_popup->toggle(icon(), QPoint());
        BorderlessButton* diagnostics = m_popup->content()->footerButtons().at(2);
        QTest::mouseClick(diagnostics, Qt::LeftButton);
        QVERIFY(m_router->diagnosticsWindow());
        QVERIFY(!m_popup->isVisible());
    }

    void anotherWindowBecomingActiveCloses()
    {
        m_popup->toggle(icon(), QPoint());
        QWidget other;
        other.show();
        other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&other, TestWait::limitMs()));
        QVERIFY(!m_popup->isVisible());
    }
};

QTEST_MAIN(MenuPopupTest)
#include "tst_MenuPopup.moc"
