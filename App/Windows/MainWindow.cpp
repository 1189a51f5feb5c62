#include "Windows/MainWindow.h"

#include "Core/AppCore.h"
#include "Core/AppState.h"
#include "Onboarding/OnboardingSteps.h"
#include "Onboarding/OnboardingView.h"
#include "Settings/LumoDefaultsKeys.h"
#include "Settings/WhisperKitModelDownloads.h"
#include "Windows/WindowRouter.h"

#include "Platform/UserDefaults.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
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

MainWindow::MainWindow(AppCore& core, WindowRouter& router, QWidget* parent)
    : QWidget(parent)
    , m_core(core)
    , m_router(router)
    , m_pages(new QStackedWidget(this))
    , m_dashboard(makeDashboardPage())
{
    //: Main window title
    setWindowTitle(tr("Lumo"));
    resize(860, 620);
    m_pages->addWidget(m_dashboard);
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
        m_guide = new OnboardingView(m_core, WhisperKitModelDownloads::shared());
        OnboardingSteps::addAll(*m_guide);
        m_pages->addWidget(m_guide);
    }
    m_pages->setCurrentWidget(m_guide);
}

QWidget* MainWindow::makeDashboardPage()
{
    auto* page = new QWidget(this);
    auto* title = new QLabel(page);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.8);
    titleFont.setBold(true);
    title->setFont(titleFont);
    //: Main window heading
    title->setText(tr("Lumo"));

    auto* note = new QLabel(page);
    note->setWordWrap(true);
    //: Main window stand-in text
    note->setText(tr("Hold the dictation key, speak, and let go. The dashboard with history and statistics "
                     "is not part of this version yet."));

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
