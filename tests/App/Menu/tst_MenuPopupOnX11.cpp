// lumo-test-resource: keyboard
// The tray popup on the real X server with a window manager: the application the user works in keeps the
// keyboard while the popup is open and while its buttons are clicked, and the popup closes when another
// window becomes active, on a click anywhere outside it and on Esc. Uses the pointer and the keyboard, hence
// the keyboard lock. The core behind the popup has a desktop of fakes; the popup follows the X display's own
// active window and clicks and keys.
#include "AppCore.h"
#include "Core/AppState.h"
#include "Menu/MenuBarContent.h"
#include "Menu/MenuHistoryRow.h"
#include "Menu/MenuPopup.h"
#include "Theme/BorderlessButton.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/WindowRouter.h"

#include "AppCoreInternals.h"
#include "TargetApplication.h"
#include "TemporaryHome.h"
#include "TestDesktop.h"
#include "XTestKeyboard.h"
#include "XTestPointer.h"
#include "Xdotool.h"

#include "Platform/X11/X11ActiveWindowWatcher.h"
#include "Platform/X11/X11PopupDismissWatcher.h"

#include <QApplication>
#include <QScreen>
#include <QTest>

namespace {
constexpr int limitMs = 60000;
constexpr quint16 keyA = 30;
constexpr quint16 escape = 1;

QPoint centreOf(const QWidget* widget)
{
    return widget->mapToGlobal(widget->rect().center());
}
} // namespace

class MenuPopupOnX11Test : public QObject {
    Q_OBJECT

    std::unique_ptr<TemporaryHome> m_home;
    std::unique_ptr<AppCore> m_core;
    std::unique_ptr<WindowRouter> m_router;
    std::unique_ptr<LumoUpdateModel> m_updates;
    std::unique_ptr<X11ActiveWindowWatcher> m_activeWindows;
    std::unique_ptr<X11PopupDismissWatcher> m_dismissWatcher;
    std::unique_ptr<MenuPopup> m_popup;
    XTestPointer m_pointer;
    XTestKeyboard m_keyboard;

    bool popUp()
    {
        m_popup->popUp(QRect(200, 0, 24, 24), QPoint());
        return QTest::qWaitForWindowExposed(m_popup.get(), limitMs);
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(m_pointer.isConnected() && m_keyboard.isConnected(),
                 "needs the X display of scripts/test.sh");
    }

    void init()
    {
        m_home = std::make_unique<TemporaryHome>();
        m_core = std::make_unique<AppCore>(
            TestDesktop().make(), AppCoreOptions{QStringLiteral("dk.tesk.lumo.test-menu-x11.credentials")});
        m_updates = std::make_unique<LumoUpdateModel>(QUrl(), QVersionNumber(1, 0));
        m_router = std::make_unique<WindowRouter>(*m_core, *m_updates);
        m_activeWindows = std::make_unique<X11ActiveWindowWatcher>();
        m_dismissWatcher = std::make_unique<X11PopupDismissWatcher>();
        m_popup = std::make_unique<MenuPopup>(*m_core, *m_router, m_updates->updater(), m_activeWindows.get(),
                                              m_dismissWatcher.get());
    }

    void cleanup()
    {
        m_popup.reset();
        m_dismissWatcher.reset();
        m_activeWindows.reset();
        m_router.reset();
        m_updates.reset();
        m_core.reset();
        m_home.reset();
    }

    void theApplicationInUseKeepsTheKeyboard()
    {
        TargetApplication target;
        QVERIFY(target.start());
        QTRY_COMPARE_WITH_TIMEOUT(m_activeWindows->activeWindow(), target.window(), limitMs);
        DictationHistoryItem item;
        item.id = QUuid::createUuid();
        item.rawTranscript = QStringLiteral("copied from the menu");
        item.createdAt = QDateTime::currentDateTimeUtc();
        AppCoreInternals::state(*m_core).setHistoryItems({item});

        QVERIFY(popUp());
        MenuHistoryRow* row = m_popup->content()->historyRows().value(0);
        QVERIFY(row);
        m_pointer.moveTo(centreOf(row));
        QTRY_VERIFY_WITH_TIMEOUT(row->isHovering(), limitMs);
        m_pointer.moveTo(centreOf(row->copyButton()));
        m_pointer.click();
        const auto copied = [&target] {
            const auto formats = target.clipboard();
            return formats && formats->value(QStringLiteral("text/plain")) == "copied from the menu";
        };
        QVERIFY(QTest::qWaitFor(copied, limitMs));

        QVERIFY(m_popup->isVisible());
        QCOMPARE(m_activeWindows->activeWindow(), target.window());
        QCOMPARE(QApplication::focusWindow(), nullptr);
        m_keyboard.tap(keyA);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("a"), limitMs);
    }

    // Clicking back into the application in use or onto the desktop, or pressing Esc, closes the popup
    // without taking the keyboard; a click into the application or Esc leaves it there.
    void clickOutsideOrEscapeCloses_data()
    {
        QTest::addColumn<QString>("gesture");
        QTest::newRow("click into the application in use") << QStringLiteral("application");
        QTest::newRow("click on the desktop") << QStringLiteral("desktop");
        QTest::newRow("Esc") << QStringLiteral("escape");
    }

    void clickOutsideOrEscapeCloses()
    {
        QFETCH(QString, gesture);
        TargetApplication target;
        QVERIFY(target.start());
        QTRY_COMPARE_WITH_TIMEOUT(m_activeWindows->activeWindow(), target.window(), limitMs);
        QVERIFY(popUp());

        if (gesture == QLatin1String("application")) {
            QVERIFY(xdotool({QStringLiteral("mousemove"), QStringLiteral("--window"),
                             QString::number(target.window()), QStringLiteral("20"), QStringLiteral("20")}));
            m_pointer.click();
        } else if (gesture == QLatin1String("desktop")) {
            const QRect screen = QGuiApplication::primaryScreen()->geometry();
            m_pointer.moveTo(QPoint(screen.left() + 5, screen.bottom() - 5));
            m_pointer.click();
        } else {
            m_keyboard.tap(escape);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_popup->isVisible(), limitMs);
        QCOMPARE(QApplication::focusWindow(), nullptr);
        if (gesture == QLatin1String("desktop")) {
            // Where the keyboard goes after a click on the desktop is the window manager's choice; the popup
            // only must not take it.
            const quint32 active = m_activeWindows->activeWindow();
            for (const QWidget* window : QApplication::topLevelWidgets()) {
                QVERIFY(active != quint32(window->internalWinId()));
            }
            return;
        }
        QCOMPARE(m_activeWindows->activeWindow(), target.window());
        m_keyboard.tap(keyA);
        QTRY_COMPARE_WITH_TIMEOUT(target.text(), QStringLiteral("a"), limitMs);
    }

    void anotherApplicationBecomingActiveCloses()
    {
        TargetApplication first;
        QVERIFY(first.start());
        QVERIFY(popUp());
        QVERIFY(m_popup->isVisible());
        TargetApplication second(TargetApplication::Options{QStringLiteral("LumoOtherTarget")});
        QVERIFY(second.start());
        QTRY_VERIFY_WITH_TIMEOUT(!m_popup->isVisible(), limitMs);
    }
};

int main(int argc, char** argv)
{
    // The X server of the test run, never the offscreen platform.
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    MenuPopupOnX11Test test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_MenuPopupOnX11.moc"
