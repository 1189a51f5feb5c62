#include "Windows/MainWindow.h"

#include "Core/AppCore.h"
#include "Core/AppState.h"
#include "Dashboard/DashboardView.h"
#include "Dashboard/History/HistorySection.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Windows/WindowRouter.h"

#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int dashboardPage = 1;
constexpr int onboardingPage = 0;

QLabel* statusLabel(const AppState& state, QWidget* parent)
{
    auto* label = new QLabel(state.statusMessage(), parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    QObject::connect(&state, &AppState::statusMessageChanged, label,
                     [label, &state] { label->setText(state.statusMessage()); });
    return label;
}

QLabel* errorLabel(const AppState& state, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    const auto update = [label, &state] {
        label->setText(state.lastError().value_or(QString()));
        label->setVisible(state.lastError().has_value());
    };
    update();
    QObject::connect(&state, &AppState::lastErrorChanged, label, update);
    return label;
}
} // namespace

MainWindow::MainWindow(AppCore& core, LumoUpdateModel& updates, WindowRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_core(core)
    , m_router(router)
    , m_pages(new QStackedWidget(this))
    , m_dashboard(new DashboardView(
          core, updates, [&router] { router.showSettings(); }, this))
{
    //: Main window title
    setWindowTitle(tr("Lumo"));
    resize(860, 620);
    m_dashboard->addHistorySection(new HistorySection(core));
    m_pages->insertWidget(onboardingPage, makeOnboardingPage());
    m_pages->insertWidget(dashboardPage, m_dashboard);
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

bool MainWindow::showsDashboard() const
{
    return m_pages->currentIndex() == dashboardPage;
}

void MainWindow::followOnboardingFlag()
{
    const bool completed =
        UserDefaults::standard().boolean(LumoDefaultsKeys::onboardingCompleted()).value_or(false);
    m_pages->setCurrentIndex(completed ? dashboardPage : onboardingPage);
}

QWidget* MainWindow::makeOnboardingPage()
{
    auto* page = new QWidget(this);
    auto* title = new QLabel(page);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    //: Main window heading
    title->setText(tr("Welcome to Lumo"));

    auto* note = new QLabel(page);
    note->setWordWrap(true);
    //: Main window stand-in text
    note->setText(tr("The guide that sets Lumo up is not part of this version yet. Choose an engine and add "
                     "its API key in the settings; the diagnostics show what Lumo is doing."));

    //: Button that opens the settings window
    auto* settings = new QPushButton(tr("Settings…"), page);
    //: Button that opens the diagnostics window
    auto* diagnostics = new QPushButton(tr("Diagnostics"), page);
    //: Button that ends the application
    auto* quit = new QPushButton(tr("Quit Lumo"), page);
    connect(settings, &QPushButton::clicked, &m_router, &WindowRouter::showSettings);
    connect(diagnostics, &QPushButton::clicked, &m_router, &WindowRouter::showDiagnostics);
    connect(quit, &QPushButton::clicked, qApp, &QApplication::quit);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(settings);
    buttons->addWidget(diagnostics);
    //: Button that leaves the first-run guide for the dashboard
    auto* skip = new QPushButton(tr("Skip the guide"), page);
    connect(skip, &QPushButton::clicked, this,
            [] { UserDefaults::standard().setBoolean(LumoDefaultsKeys::onboardingCompleted(), true); });
    buttons->addWidget(skip);
    buttons->addStretch();
    buttons->addWidget(quit);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(32, 32, 32, 32);
    layout->setSpacing(16);
    layout->addWidget(title);
    layout->addWidget(statusLabel(m_core.state(), page));
    layout->addWidget(errorLabel(m_core.state(), page));
    layout->addWidget(note);
    layout->addStretch();
    layout->addLayout(buttons);
    return page;
}
