#pragma once

#include <QWidget>

class AppCore;
class OnboardingView;
class QStackedWidget;
class WindowRouter;

// The main window ("Lumo", 860 x 620): the dashboard once the first-run guide is done, the guide before. It
// follows the stored flag live, so finishing the guide (or asking for it again) switches the same window.
// The dashboard page is a plain stand-in until the dashboard exists: the status, the last error and the ways
// to the other windows. The guide is made anew each time it is shown and dropped when it ends, so nothing
// of an earlier showing (its draft, a download it waited for) reaches a later one.
class MainWindow : public QWidget {
    Q_OBJECT
public:
    MainWindow(AppCore& core, WindowRouter& router, QWidget* parent = nullptr);

    // Whether the dashboard page (not the guide) is shown.
    bool showsDashboard() const;

private:
    QWidget* makeDashboardPage();
    void followOnboardingFlag();

    AppCore& m_core;
    WindowRouter& m_router;
    QStackedWidget* m_pages;
    QWidget* m_dashboard;
    OnboardingView* m_guide = nullptr;
};
