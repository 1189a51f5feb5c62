#include "Windows/MainWindow.h"

#include "Core/Application.h"
#include "Dashboard/DashboardHeader.h"
#include "Dashboard/DashboardView.h"
#include "Dashboard/History/HistorySection.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Settings/LumoDefaultsKeys.h"
#include "SettingsWindow/WhisperKitModelDownloads.h"
#include "Theme/KMAccessibility.h"
#include "Theme/KeyboardNavigation.h"
#include "Updates/LumoUpdateModel.h"
#include "Windows/MainWindowMenu.h"
#include "Windows/WindowRouter.h"

#include "Platform/UserDefaults.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

MainWindow::MainWindow(Application& app, LumoUpdateModel& updates, WindowRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_app(app)
    , m_pages(new QStackedWidget(this))
    , m_dashboard(new DashboardView(
          app, updates, [&router](LumoSettingsSection section) { router.showSettingsSection(section); },
          DashboardView::Options{{}, [&router] { router.showDiagnostics(); }}, this))
    , m_menu(new MainWindowMenu(router, updates.updater(), this))
{
    //: Main window title
    setWindowTitle(tr("Lumo"));
    // A window to a screen reader, named by its title, not an unnamed part of one.
    KMAccessibility::setRole(this, QAccessible::Window);
    resize(860, 620);
    m_dashboard->addHistorySection(new HistorySection(app, router.reinsert()));
    m_pages->addWidget(m_dashboard);
    m_dashboard->header()->addMenuButton(m_menu);
    addActions(m_menu->actions());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_pages);

    followOnboardingFlag();
    connect(&UserDefaults::standard(), &UserDefaults::changed, this, [this](const QString& key) {
        if (key == LumoDefaultsKeys::onboardingCompleted()) {
            followOnboardingFlag();
        }
    });
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    if (event->isAccepted()) {
        Q_EMIT closed();
    }
}

bool MainWindow::showsDashboard() const
{
    return m_pages->currentWidget() == m_dashboard;
}

void MainWindow::followOnboardingFlag()
{
    const bool completed =
        UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false);
    if (completed) {
        m_pages->setCurrentWidget(m_dashboard);
        if (m_guide != nullptr) {
            m_pages->removeWidget(m_guide);
            // The flag is written from inside the guide's own button handler.
            m_guide->deleteLater();
            m_guide = nullptr;
        }
        return;
    }
    if (m_guide == nullptr) {
        m_guide = new OnboardingView(m_app, WhisperKitModelDownloads::shared());
        OnboardingSteps::addAll(*m_guide);
        m_pages->addWidget(m_guide);
    }
    m_pages->setCurrentWidget(m_guide);
}

void MainWindow::keyPressEvent(QKeyEvent* event)
{
    if (KeyboardNavigation::pressFocusedButton(this, event)) {
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}
