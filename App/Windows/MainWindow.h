#pragma once

#include <QWidget>

class Application;
class DashboardView;
class LumoUpdateModel;
class MainWindowMenu;
class OnboardingView;
class QStackedWidget;
class WindowRouter;

// The main window ("Lumo", 860 x 620): the dashboard once the first-run guide is done, the guide before. It
// follows the stored flag live, so finishing the guide (or asking for it again) switches the same window.
// The dashboard's header holds the window's menu; its shortcuts (Ctrl+, and Ctrl+Q) work on either page.
// The guide is made anew each time it is shown and dropped when it ends, so nothing of an earlier showing
// (its draft, a download it waited for) reaches a later one.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(Application& app, LumoUpdateModel& updates, WindowRouter& router, QWidget* parent = nullptr);

    // Whether the dashboard page (not the guide) is shown.
    bool showsDashboard() const;
    DashboardView* dashboard() const { return m_dashboard; }
    MainWindowMenu* menu() const { return m_menu; }

Q_SIGNALS:
    // The user (or the desktop for them) closed the window; Lumo keeps running.
    void closed();

protected:
    // Return on a focused button presses it, as Space does.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void followOnboardingFlag();

    Application& m_app;
    QStackedWidget* m_pages;
    DashboardView* m_dashboard;
    MainWindowMenu* m_menu;
    OnboardingView* m_guide = nullptr;
};
