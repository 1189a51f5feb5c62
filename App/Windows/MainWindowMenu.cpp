#include "Windows/MainWindowMenu.h"

#include "Updates/UpdateChecker.h"
#include "Windows/WindowRouter.h"

#include <QApplication>

MainWindowMenu::MainWindowMenu(WindowRouter& router, UpdateChecker& updater, QWidget* parent)
    : QMenu(parent)
    //: Main window menu item; the tray menu's wording
    , m_settings(addAction(tr("Settings…")))
    //: Main window menu item; the tray menu's wording
    , m_diagnostics(addAction(tr("Diagnostics")))
    //: Main window menu item: check for app updates
    , m_update(addAction(tr("Check for Updates…")))
    //: Main window menu item: the settings window's About page
    , m_about(addAction(tr("About")))
    //: Main window menu item
    , m_quit(addAction(tr("Quit")))
{
    //: Title of the main window's menu, for the desktop and screen readers
    setWindowTitle(tr("Menu"));
    insertSeparator(m_update);
    insertSeparator(m_quit);
    m_settings->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_quit->setShortcut(quitShortcut());
    for (QAction* action : actions()) {
        action->setShortcutContext(Qt::WindowShortcut);
    }

    connect(m_settings, &QAction::triggered, &router, &WindowRouter::showSettings);
    connect(m_diagnostics, &QAction::triggered, &router, &WindowRouter::showDiagnostics);
    m_update->setEnabled(updater.canCheckForUpdates());
    connect(&updater, &UpdateChecker::canCheckForUpdatesChanged, m_update,
            [this, &updater] { m_update->setEnabled(updater.canCheckForUpdates()); });
    connect(m_update, &QAction::triggered, &updater, &UpdateChecker::checkForUpdates);
    connect(m_about, &QAction::triggered, &router,
            [&router] { router.showSettingsSection(LumoSettingsSection::about); });
    connect(m_quit, &QAction::triggered, qApp, &QApplication::quit);
}

QKeySequence MainWindowMenu::quitShortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_Q);
}
