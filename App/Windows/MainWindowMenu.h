#pragma once

#include <QMenu>

class UpdateChecker;
class WindowRouter;

// The menu of the main window's header: the ways to the other windows, the update check and Quit, so that
// everything the tray offers is reachable on a desktop without one. Settings… (Ctrl+,) and Quit (Ctrl+Q)
// carry their shortcuts; the window adds the actions to itself so that the keys work while the menu is
// closed. "About" opens the settings window on its About page. The update check is enabled only while the
// checker can check.
class MainWindowMenu : public QMenu {
    Q_OBJECT
public:
    MainWindowMenu(WindowRouter& router, UpdateChecker& updater, QWidget* parent = nullptr);

    QAction* settingsAction() const { return m_settings; }
    QAction* diagnosticsAction() const { return m_diagnostics; }
    QAction* updateAction() const { return m_update; }
    QAction* aboutAction() const { return m_about; }
    QAction* quitAction() const { return m_quit; }

    // Quit's keys, for the other windows that offer it.
    static QKeySequence quitShortcut();

private:
    QAction* m_settings;
    QAction* m_diagnostics;
    QAction* m_update;
    QAction* m_about;
    QAction* m_quit;
};
