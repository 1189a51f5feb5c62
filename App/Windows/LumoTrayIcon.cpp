#include "Windows/LumoTrayIcon.h"

#include "Core/AppCore.h"
#include "Core/AppState.h"
#include "Core/DictationRequests.h"
#include "Theme/KMSymbols.h"
#include "Windows/WindowRouter.h"

#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPalette>
#include <QSystemTrayIcon>

namespace {
QIcon symbolIcon(const QString& symbol)
{
    QIcon icon;
    for (const int size : {16, 22, 24, 32, 48, 64}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        KMSymbols::paint(painter, symbol, QRectF(0, 0, size, size),
                         QApplication::palette().color(QPalette::WindowText));
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}
} // namespace

LumoTrayIcon::LumoTrayIcon(AppCore& core, WindowRouter& router, QObject* parent)
    : QObject(parent)
    , m_core(core)
    , m_menu(new QMenu)
    , m_icon(new QSystemTrayIcon(this))
    , m_toggle(m_menu->addAction(QString()))
{
    connect(m_toggle, &QAction::triggered, &m_core.dictation(), &DictationRequests::toggleFromMenu);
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
    connect(m_icon, &QSystemTrayIcon::activated, &router,
            [&router](QSystemTrayIcon::ActivationReason reason) {
                if (reason == QSystemTrayIcon::Trigger) {
                    router.showMainWindow();
                }
            });
    showRecording();
    connect(&m_core.state(), &AppState::isRecordingChanged, this, &LumoTrayIcon::showRecording);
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
    const bool recording = m_core.state().isRecording();
    m_icon->setIcon(symbolIcon(recording ? QStringLiteral("mic.fill") : QStringLiteral("mic")));
    //: Tray tooltip; the bullet shows that a dictation is recording
    m_icon->setToolTip(recording ? tr("Lumo •") : tr("Lumo"));
    //: Tray menu item
    m_toggle->setText(recording ? tr("Stop dictation") : tr("Start dictation"));
}
