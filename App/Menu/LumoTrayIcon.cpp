#include "Menu/LumoTrayIcon.h"

#include "Core/AppState.h"
#include "Core/Application.h"
#include "Menu/MenuPopup.h"
#include "Theme/KMSymbols.h"
#include "Windows/WindowRouter.h"

#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>

LumoTrayIcon::LumoTrayIcon(Application& app, WindowRouter& router, MenuPopup& popup, QObject* parent)
    : QObject(parent)
    , m_app(app)
    , m_menu(new QMenu)
    , m_icon(new QSystemTrayIcon(this))
    , m_toggle(m_menu->addAction(QString()))
{
    connect(m_toggle, &QAction::triggered, this, [this] { m_app.toggleDictation(); });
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
    connect(m_icon, &QSystemTrayIcon::activated, &popup,
            [this, &popup](QSystemTrayIcon::ActivationReason reason) {
                // A second click soon after the first arrives as a double click: it closes the popup all
                // the same.
                if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick) {
                    // A StatusNotifier tray does not say where its icon is: then the popup goes under the
                    // click.
                    popup.toggle(m_icon->geometry(), QCursor::pos());
                }
            });
    showRecording();
    connect(&m_app.state(), &AppState::isRecordingChanged, this, &LumoTrayIcon::showRecording);
    m_icon->show();
}

LumoTrayIcon::~LumoTrayIcon()
{
    delete m_menu;
}

bool LumoTrayIcon::isTrayAvailable()
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}

void LumoTrayIcon::showRecording()
{
    const bool recording = m_app.state().isRecording();
    m_icon->setIcon(KMSymbols::icon(recording ? QStringLiteral("mic.fill") : QStringLiteral("mic"),
                                    QApplication::palette().color(QPalette::WindowText)));
    //: Tray tooltip; the bullet shows that a dictation is recording
    m_icon->setToolTip(recording ? tr("Lumo •") : tr("Lumo"));
    //: Tray menu item
    m_toggle->setText(recording ? tr("Stop dictation") : tr("Start dictation"));
}
