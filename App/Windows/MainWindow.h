#pragma once

#include <QWidget>

class AppCore;
class DashboardView;
class LumoUpdateModel;
class QStackedWidget;
class WindowRouter;

// The main window ("Lumo", 860 x 620): the dashboard once the first-run guide is done, the guide before. It
// follows the stored flag live, so finishing the guide (or asking for it again) switches the same window.
// The guide's page is a plain stand-in until the guide exists: the status, the last error and the ways to the
// other windows.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(AppCore& core, LumoUpdateModel& updates, WindowRouter& router, QWidget* parent = nullptr);

    // Whether the dashboard page (not the guide) is shown.
    bool showsDashboard() const;
    DashboardView* dashboard() const { return m_dashboard; }

private:
    QWidget* makeOnboardingPage();
    void followOnboardingFlag();

    AppCore& m_core;
    WindowRouter& m_router;
    QStackedWidget* m_pages;
    DashboardView* m_dashboard;
};
