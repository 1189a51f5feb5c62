#include "Menu/LumoTrayIcon.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Desktop/DisplaySession.h"
#include "Menu/MenuPopup.h"
#include "Menu/TrayIconDrawing.h"
#include "Menu/TrayIconHandover.h"
#include "Windows/WindowRouter.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QSystemTrayIcon>

LumoTrayIcon::LumoTrayIcon(QSystemTrayIcon* shown, QObject* parent)
    : QObject(parent)
    , m_icon(shown ? shown : new QSystemTrayIcon)
{
    m_icon->setParent(this);
    if (shown) {
        m_clickedBeforeAttach = TrayIconHandover::takeClick(*shown);
    }
    showRecording(false);
    if (DisplaySession::trayReachable()) {
        m_icon->show();
    }
    // Connected before anything runs the event loop: a click on the icon while the application is still
    // being built is delivered then, and would be gone if nothing listened.
    connect(m_icon, &QSystemTrayIcon::activated, this, &LumoTrayIcon::onActivated);
}

LumoTrayIcon::~LumoTrayIcon()
{
    delete m_menu;
}

void LumoTrayIcon::attach(Application& app, WindowRouter& router, std::function<MenuPopup&()> popup)
{
    m_menu = new QMenu;
    m_toggle = m_menu->addAction(QString());
    connect(m_toggle, &QAction::triggered, this, [&app] { app.toggleDictation(); });
    m_menu->addSeparator();
    //: Tray menu item
    connect(m_menu->addAction(tr("Open Lumo")), &QAction::triggered, &router, &WindowRouter::showMainWindow);
    //: Tray menu item
    connect(m_menu->addAction(tr("Settings…")), &QAction::triggered, &router, &WindowRouter::showSettings);
    //: Tray menu item
    connect(m_menu->addAction(tr("Diagnostics")), &QAction::triggered, &router,
            &WindowRouter::showDiagnostics);
    m_menu->addSeparator();
    //: Tray menu item
    connect(m_menu->addAction(tr("Quit Lumo")), &QAction::triggered, qApp, &QApplication::quit);
    m_icon->setContextMenu(m_menu);

    m_popup = std::move(popup);
    if (m_clickedBeforeAttach) {
        // Opened once the event loop runs, when the rest of the start (which follows attach()) is done.
        QMetaObject::invokeMethod(this, &LumoTrayIcon::togglePopup, Qt::QueuedConnection);
    }
    m_state = &app.state();
    connect(m_state, &AppState::isRecordingChanged, this, [this] { showRecording(m_state->isRecording()); });
}

void LumoTrayIcon::followTheme()
{
    m_followsTheme = true;
    showRecording(m_state && m_state->isRecording());
}

void LumoTrayIcon::onActivated(QSystemTrayIcon::ActivationReason reason)
{
    // A second click soon after the first arrives as a double click: it closes the popup all the same.
    if (reason != QSystemTrayIcon::Trigger && reason != QSystemTrayIcon::DoubleClick) {
        return;
    }
    if (!m_popup) {
        // Clicks before the popup can be made open it once, as one click would.
        m_clickedBeforeAttach = true;
        return;
    }
    togglePopup();
}

void LumoTrayIcon::togglePopup()
{
    // A StatusNotifier tray does not say where its icon is: then the popup goes under the click.
    m_popup().toggle(m_icon->geometry(), QCursor::pos());
}

bool LumoTrayIcon::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

QIcon LumoTrayIcon::iconFor(bool recording)
{
    QIcon icon = QIcon::fromTheme(TrayIconDrawing::name(recording), TrayIconDrawing::bundled(recording));
    icon.setIsMask(true);
    return icon;
}

void LumoTrayIcon::showRecording(bool recording)
{
    m_icon->setIcon(m_followsTheme ? iconFor(recording) : TrayIconDrawing::bundled(recording));
    //: Tray tooltip; the bullet shows that a dictation is recording
    m_icon->setToolTip(recording ? tr("Lumo •") : tr("Lumo"));
    if (m_toggle) {
        //: Tray menu item
        m_toggle->setText(recording ? tr("Stop dictation") : tr("Start dictation"));
    }
}
